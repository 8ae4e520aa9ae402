#pragma once

#include <QString>

#include <sys/types.h>

namespace tarnova::test {

// A user other than the one the test runs as, whose links a program must
// not trust in a shared folder.
uid_t anotherUser();

// Makes the folder, shared as the system's temporary folder is: anyone may
// write in it, and only an entry's owner or the folder's renames or removes
// it. False when it cannot be made.
bool makeSharedFolder(const QString& folder);

// Makes a link at `path` to `target` that `owner` owns, as if that user had
// planted it. False where this process cannot give a link away: only the
// superuser can.
bool plantLink(const QString& path, const QString& target, uid_t owner = anotherUser());

} // namespace tarnova::test
