/*
 * Maps between a stored Homebrew prefix, the choice that represents it and the `brew` path shown
 * for it. The functions keep no state: what depends on the machine comes in through HomebrewHost,
 * so one host can be described while running on another. A stored prefix is turned into a choice
 * by comparing it with the host's standard prefixes, and whatever matches none becomes custom. A
 * typed path goes the other way: it is trimmed, resolved to a prefix and checked against the
 * processor before it is accepted.
 */
#include "HomebrewLocationChoice.h"

#include "installed/FileManager.h"
#include "installed/HomebrewLocator.h"
#include "support/Localizable.h"
#include "support/SystemWording.h"
#include "support/Platform.h"

#include <QDir>
#include <QSysInfo>

#include <array>

namespace tarnova {
namespace {

// homebrewLocationChoiceFromRaw searches this list, so a choice added to the enum but not here
// could be written by rawValue and never read back.
constexpr std::array allChoices{HomebrewLocationChoice::appleSilicon, HomebrewLocationChoice::intel,
                                HomebrewLocationChoice::linuxShared, HomebrewLocationChoice::linuxHome,
                                HomebrewLocationChoice::custom};

// "bin/brew" appended as path components, without doubling a trailing "/".
QString brewBelow(QString prefix)
{
    // Both "/usr/local" and "/usr/local/" give "/usr/local/bin/brew".
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix + QStringLiteral("bin/brew");
}

} // namespace

HomebrewHost HomebrewHost::current(const QString& homeDirectory)
{
#if defined(Q_OS_MACOS)
    const System system = System::macOS;
#else
    // Every system other than macOS is treated as Linux.
    const System system = System::linux;
#endif
    return {system, isArm64Machine(), QSysInfo::currentCpuArchitecture(), homeDirectory};
}

QString rawValue(HomebrewLocationChoice choice)
{
    switch (choice) {
    case HomebrewLocationChoice::appleSilicon:
        return QStringLiteral("appleSilicon");
    case HomebrewLocationChoice::intel:
        return QStringLiteral("intel");
    case HomebrewLocationChoice::linuxShared:
        return QStringLiteral("linuxShared");
    case HomebrewLocationChoice::linuxHome:
        return QStringLiteral("linuxHome");
    case HomebrewLocationChoice::custom:
        return QStringLiteral("custom");
    }
    Q_UNREACHABLE();
}

std::optional<HomebrewLocationChoice> homebrewLocationChoiceFromRaw(QStringView raw)
{
    for (HomebrewLocationChoice choice : allChoices) {
        // The match is exact and case-sensitive: "intel" is found, "Intel" gives nothing.
        if (rawValue(choice) == raw)
            return choice;
    }
    return std::nullopt;
}

QList<HomebrewLocationChoice> homebrewLocationChoices(const HomebrewHost& host)
{
    if (host.system == HomebrewHost::System::macOS)
        return {HomebrewLocationChoice::appleSilicon, HomebrewLocationChoice::intel, HomebrewLocationChoice::custom};
    return {HomebrewLocationChoice::linuxShared, HomebrewLocationChoice::linuxHome, HomebrewLocationChoice::custom};
}

HomebrewLocationChoice defaultHomebrewLocationChoice(const HomebrewHost& host)
{
    if (host.system == HomebrewHost::System::macOS)
        return host.isArm64 ? HomebrewLocationChoice::appleSilicon : HomebrewLocationChoice::intel;
    // The processor plays no part here: an ARM Linux host gets the same shared prefix as an x86
    // one.
    return HomebrewLocationChoice::linuxShared;
}

std::optional<QString> standardHomebrewPrefix(HomebrewLocationChoice choice, const HomebrewHost& host)
{
    switch (choice) {
    case HomebrewLocationChoice::appleSilicon:
        return QStringLiteral("/opt/homebrew");
    case HomebrewLocationChoice::intel:
        return QStringLiteral("/usr/local");
    case HomebrewLocationChoice::linuxShared:
        return QStringLiteral("/home/linuxbrew/.linuxbrew");
    case HomebrewLocationChoice::linuxHome:
        // Cleaning keeps this comparable with the cleaned stored prefix in homebrewLocationChoice:
        // a home of "/home/u/" would otherwise give "/home/u//.linuxbrew" and never match.
        return QDir::cleanPath(host.homeDirectory + QStringLiteral("/.linuxbrew"));
    case HomebrewLocationChoice::custom:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

std::optional<QString> standardBrewPath(HomebrewLocationChoice choice, const HomebrewHost& host)
{
    const std::optional<QString> prefix = standardHomebrewPrefix(choice, host);
    return prefix ? std::optional(brewBelow(*prefix)) : std::nullopt;
}

QString title(HomebrewLocationChoice choice)
{
    switch (choice) {
    case HomebrewLocationChoice::appleSilicon:
        return localized(MACOS_TEXT("Apple Silicon Mac"));
    case HomebrewLocationChoice::intel:
        return localized(MACOS_TEXT("Intel Mac"));
    case HomebrewLocationChoice::linuxShared:
        return localized(QStringLiteral("Shared Linux location"));
    case HomebrewLocationChoice::linuxHome:
        return localized(QStringLiteral("In your home folder"));
    case HomebrewLocationChoice::custom:
        return localized(QStringLiteral("Custom brew path"));
    }
    Q_UNREACHABLE();
}

QString architectureText(const HomebrewHost& host)
{
    if (host.system == HomebrewHost::System::macOS)
        return host.isArm64 ? QStringLiteral("Apple Silicon") : QStringLiteral("Intel");
    return host.architecture;
}

HomebrewLocationChoice homebrewLocationChoice(const std::optional<QString>& storedPrefix, const HomebrewHost& host)
{
    // An empty stored prefix counts as none.
    if (!storedPrefix || storedPrefix->isEmpty())
        return defaultHomebrewLocationChoice(host);
    // Only the text is normalised, so "/opt/homebrew/" becomes "/opt/homebrew", but symbolic links
    // are not followed.
    const QString standardized = QDir::cleanPath(*storedPrefix);
    for (HomebrewLocationChoice choice : homebrewLocationChoices(host)) {
        // The custom choice has no prefix and so never equals the stored one; it is reached only
        // by falling out of the loop. "/usr/local" is intel on a Mac and custom on a Linux host.
        if (standardHomebrewPrefix(choice, host) == standardized)
            return choice;
    }
    return HomebrewLocationChoice::custom;
}

QString customPathFieldText(HomebrewLocationChoice selection, const std::optional<QString>& storedPrefix,
                            const HomebrewHost& host)
{
    if (selection == HomebrewLocationChoice::custom && storedPrefix)
        return brewBelow(*storedPrefix);
    // The default choice is never custom, so there is always a path to dereference. This line also
    // serves custom with nothing stored.
    return *standardBrewPath(defaultHomebrewLocationChoice(host), host);
}

QString trimmedHomebrewPath(const QString& path)
{
    // QString::trimmed takes every Unicode space and line break, not only ASCII ones.
    return path.trimmed();
}

std::optional<QString> validatedHomebrewPrefix(const QString& path, const HomebrewHost& host,
                                               const HomebrewLocationResolving& resolver,
                                               const FileManager& fileManager)
{
    const QString trimmed = trimmedHomebrewPath(path);
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<QString> prefix = resolver.resolveHomebrewPrefix(trimmed, fileManager);
    // The resolver yields a prefix, while the compatibility check wants the `brew` itself, so
    // "bin/brew" is put back. A `brew` that resolves but does not suit the processor is refused
    // like one that was not found.
    if (!prefix || !isBrewPathCompatible(brewBelow(*prefix), host.isArm64))
        return std::nullopt;
    return prefix;
}

} // namespace tarnova
