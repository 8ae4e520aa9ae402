/*
 * Works out which Homebrew prefix applies and derives the Caskroom, the `brew` executable and the
 * tool folders from it. defaultBrewPrefix picks the prefix, and settings that name one pass
 * through compatiblePrefixURL, which relies on isBrewPathCompatible to turn away the other
 * processor's Homebrew. The locate functions append to that prefix and then test the disk, while
 * resolveHomebrewPrefix goes the other way, from a picked path up to its prefix. Paths are joined
 * and cut as plain text; symbolic links are followed only for the compatibility test. No state is
 * kept between calls.
 */
#include "HomebrewLocator.h"

#include "support/Platform.h"
#include "support/UserDefaults.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <unistd.h>

namespace tarnova {
namespace {

// A path as a file location: relative paths are taken from the current
// folder, and a trailing separator is dropped.
QString fileURLPath(const QString& path)
{
    // An empty path comes out as the current folder, so callers that treat empty as "nothing
    // chosen" must test for it first, as compatiblePrefixURL does.
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    while (absolute.size() > 1 && absolute.endsWith(QLatin1Char('/')))
        absolute.chop(1);
    return absolute;
}

QString appending(const QString& base, QStringView components)
{
    QString result = base;
    // Only the root still ends in a separator after fileURLPath; the test keeps "/" plus "bin"
    // from becoming "//bin", which would not match the literal paths compared below.
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result += components;
}

QString lastComponent(const QString& path)
{
    return fileURLPath(path).section(QLatin1Char('/'), -1);
}

QString deletingLastComponent(const QString& path)
{
    const QString location = fileURLPath(path);
    const qsizetype slash = location.lastIndexOf(QLatin1Char('/'));
    // Covers the root itself (slash at 0) and its direct children: "/brew" gives "/", not an empty
    // string.
    return slash <= 0 ? QStringLiteral("/") : location.left(slash);
}

// The path with every symbolic link along it resolved, as far as the links
// can be read; components that do not exist are kept as they are.
QString resolvingSymlinks(const QString& path)
{
    // cleanPath folds any ".." of the given path as text, so those met in the loop come from link
    // targets.
    QStringList pending = QDir::cleanPath(fileURLPath(path)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = QStringLiteral("/");
    int linksLeft = 40; // a loop of links must end somewhere
    while (!pending.isEmpty()) {
        const QString component = pending.takeFirst();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            resolved = deletingLastComponent(resolved);
            continue;
        }
        const QString next = appending(resolved, component);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(next).constData(), target, sizeof target - 1);
        // readlink fails for an ordinary file or folder as well as for a missing one, and both are
        // simply stepped into. The counter drops only for real links; once 40 are used up, further
        // links are kept unresolved, so the loop ends.
        if (length <= 0 || linksLeft-- <= 0) {
            resolved = next;
            continue;
        }
        const QString linkTarget = QFile::decodeName(QByteArray(target, length));
        // The target's parts go ahead of what is still pending. With "/usr/local/bin/brew" linked
        // to "../Homebrew/bin/brew", resolved is still "/usr/local/bin", ".." takes it to
        // "/usr/local", and the result is "/usr/local/Homebrew/bin/brew". An absolute target
        // starts again from the root instead.
        pending = linkTarget.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
        if (linkTarget.startsWith(QLatin1Char('/')))
            resolved = QStringLiteral("/");
    }
    return QDir::cleanPath(resolved);
}

// This machine's standard prefix when nothing chooses another.
QString machineDefaultBrewPrefix()
{
#if defined(Q_OS_MACOS)
    return isArm64Machine() ? QStringLiteral("/opt/homebrew") : QStringLiteral("/usr/local");
#else
    return QStringLiteral("/home/linuxbrew/.linuxbrew");
#endif
}

} // namespace

std::optional<QString> defaultBrewPrefix()
{
    const std::optional<QString> custom = UserDefaults::standard().stringValue(QStringLiteral("customBrewPrefix"));
    if (custom && !custom->isEmpty())
        return compatiblePrefixURL(*custom);
    const QString environment = qEnvironmentVariable("HOMEBREW_PREFIX");
    if (!environment.isEmpty())
        return compatiblePrefixURL(environment);
    // Returned without the compatibility test that both settings go through.
    return machineDefaultBrewPrefix();
}

std::optional<QString> compatiblePrefixURL(const QString& prefixPath)
{
    if (prefixPath.isEmpty())
        return std::nullopt;
    const QString prefix = fileURLPath(prefixPath);
    if (!isBrewPathCompatible(appending(prefix, u"bin/brew"), isArm64Machine()))
        return std::nullopt;
    return prefix;
}

bool isBrewPathCompatible(const QString& brewPath, bool isArm64)
{
    // The path as written is compared with the standard locations, the resolved one with the
    // repository folders, so a link elsewhere that leads into a standard installation is
    // recognised too. For "/usr/local/bin/brew" on arm64 the first two tests miss and the third
    // returns false.
    const QString standardized = QDir::cleanPath(fileURLPath(brewPath));
    const QString resolved = resolvingSymlinks(brewPath);
    if (standardized == QLatin1String("/opt/homebrew/bin/brew"))
        return isArm64;
    if (resolved.startsWith(QLatin1String("/opt/homebrew/Homebrew/")))
        return isArm64;
    if (standardized == QLatin1String("/usr/local/bin/brew"))
        return !isArm64;
    if (resolved.startsWith(QLatin1String("/usr/local/Homebrew/")))
        return !isArm64;
    return true;
}

std::optional<QString> locateCaskroom(const std::optional<QString>& customPrefix, const FileManager& fileManager)
{
    // A custom prefix that is present but empty still counts as given and yields nothing, whereas
    // an empty "customBrewPrefix" setting is passed over.
    const std::optional<QString> prefix = customPrefix ? compatiblePrefixURL(*customPrefix) : defaultBrewPrefix();
    if (!prefix)
        return std::nullopt;
    const QString caskroom = appending(*prefix, u"Caskroom");
    if (!fileManager.fileExists(caskroom))
        return std::nullopt;
    return caskroom;
}

std::optional<QString> locateBrewExecutable(const FileManager& fileManager)
{
    const std::optional<QString> prefix = defaultBrewPrefix();
    if (!prefix)
        return std::nullopt;
    const QString brew = appending(*prefix, u"bin/brew");
    // The compatibility test is repeated here because the machine's standard prefix arrives
    // unchecked.
    if (!fileManager.isExecutableFile(brew) || !isBrewPathCompatible(brew, isArm64Machine()))
        return std::nullopt;
    return brew;
}

QStringList externalToolSearchDirectories(const FileManager& fileManager)
{
    QStringList directories;
    // Order matters to a search such as scanExternalBinaries, where the first folder holding a
    // name wins: Homebrew's copy then comes before one in the home folder.
    if (const std::optional<QString> prefix = defaultBrewPrefix())
        directories.append(appending(*prefix, u"bin"));
    const QString home = fileURLPath(fileManager.homeDirectoryForCurrentUser());
    directories.append(appending(home, u".local/bin"));
    directories.append(appending(home, u"bin"));
    return directories;
}

std::optional<QString> SystemHomebrewLocationResolver::resolveHomebrewPrefix(const QString& chosenPath,
                                                                              const FileManager& fileManager) const
{
    const QString chosen = fileURLPath(chosenPath);
    // Two steps up from the file: "/opt/homebrew/bin/brew" gives "/opt/homebrew". Links are not
    // followed, so the prefix is the one the path was picked under, not the one its target lies
    // in.
    if (lastComponent(chosen) == QLatin1String("brew") && fileManager.isExecutableFile(chosen))
        return deletingLastComponent(deletingLastComponent(chosen));
    if (fileManager.isExecutableFile(appending(chosen, u"bin/brew")))
        return chosen;
    if (fileManager.isExecutableFile(appending(chosen, u"brew")))
        return deletingLastComponent(chosen);
    return std::nullopt;
}

} // namespace tarnova
