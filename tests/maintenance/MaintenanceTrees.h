#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace tarnova::test {

// The space an item itself takes on disk (a link is not followed): what the
// probe counts, which differs from the length by file system.
inline qint64 allocated(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

// Whole pages of content, so that each file really takes space.
inline QByteArray pages(int count)
{
    return QByteArray(count * 4096, 'x');
}

// A symbolic link at `path` to `target`, creating its folder.
inline void link(const QString& target, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::link(target, path))
        QTest::qFail(qPrintable(QStringLiteral("cannot link ") + path), __FILE__, __LINE__);
}

} // namespace tarnova::test
