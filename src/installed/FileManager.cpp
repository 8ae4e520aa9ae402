#include "FileManager.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tarnova {

FileManager::FileManager() : FileManager(QDir::homePath()) {}

FileManager::FileManager(QString homeDirectory) : homeDirectory_(std::move(homeDirectory)) {}

const FileManager& FileManager::defaultManager()
{
    static const FileManager manager;
    return manager;
}

bool FileManager::fileExists(const QString& path) const
{
    struct stat info;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool FileManager::isExecutableFile(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    return ::stat(native.constData(), &info) == 0 && !S_ISDIR(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

} // namespace tarnova
