#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarnova {

// What a read does with a link at the path's last name.
enum class FinalLink {
    followed,
    // The program's own files: what stands at the name itself is read.
    notFollowed,
};

// The whole content of a regular file. A fifo, socket or device gives
// nothing instead of blocking the caller, and so does a file larger than
// maxBytes, which is refused before any of it is read. `folder` is an open
// folder or AT_FDCWD; `relative` a name or path inside it (absolute with
// AT_FDCWD); links on the way are followed.
std::optional<QByteArray> readRegularFileAt(int folder, const QString& relative, qint64 maxBytes,
                                            FinalLink finalLink = FinalLink::followed);
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          FinalLink finalLink = FinalLink::followed);

} // namespace tarnova
