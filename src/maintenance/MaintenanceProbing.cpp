/*
 * Works out two inputs of the maintenance tools: the folder `brew` downloads into and the search
 * path a `brew` run gets. Both rules are plain functions over given values; thin wrappers read the
 * process environment and hand it to them. An unset and an empty variable count alike, as absent.
 */
#include "MaintenanceProbing.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnova {

QString homebrewCacheDirectoryFor(const std::optional<QString>& homebrewCacheVariable,
                                  const QString& userCachesDirectory)
{
    // A relative value falls through to the default below, since it would depend on the working
    // folder. Cleaning turns "/var/cache//brew/" into "/var/cache/brew".
    if (homebrewCacheVariable && QDir::isAbsolutePath(*homebrewCacheVariable))
        return QDir::cleanPath(*homebrewCacheVariable);
    return QDir::cleanPath(userCachesDirectory + QStringLiteral("/Homebrew"));
}

QString homebrewCacheDirectory()
{
    static const QString directory = [] {
        const QByteArray variable = qgetenv("HOMEBREW_CACHE");
        const std::optional<QString> cache
            = variable.isEmpty() ? std::nullopt : std::optional<QString>(QFile::decodeName(variable));
        QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (caches.isEmpty())
            caches = QDir::homePath() + QStringLiteral("/.cache");
        return homebrewCacheDirectoryFor(cache, caches);
    }();
    return directory;
}

ProbeEnvironment brewProbeEnvironment(const QString& brewExecutable, const std::optional<QString>& inheritedPath)
{
    // "/opt/homebrew/bin/brew" gives "/opt/homebrew/bin", then "/opt/homebrew" and its "sbin". For
    // "/bin/brew" the prefix is "/", where plain appending would give "//sbin".
    const QString bin = QFileInfo(brewExecutable).path();
    const QString prefix = QFileInfo(bin).path();
    const QString sbin = prefix == QLatin1String("/") ? QStringLiteral("/sbin") : prefix + QStringLiteral("/sbin");
    const QString inherited = inheritedPath && !inheritedPath->isEmpty()
        ? *inheritedPath
        : QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");
    return {{QStringLiteral("PATH"), bin + u':' + sbin + u':' + inherited}};
}

ProbeEnvironment brewProbeEnvironment(const QString& brewExecutable)
{
    const QByteArray path = qgetenv("PATH");
    return brewProbeEnvironment(brewExecutable,
                                path.isEmpty() ? std::nullopt : std::optional<QString>(QFile::decodeName(path)));
}

} // namespace tarnova
