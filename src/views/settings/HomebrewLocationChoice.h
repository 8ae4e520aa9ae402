#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace tarnova {

class FileManager;
class HomebrewLocationResolving;

// The machine the Homebrew pane describes: which standard locations it
// offers and which `brew` suits its processor.
struct HomebrewHost {
    enum class System { macOS, linux };

    System system = System::linux;
    bool isArm64 = false;
    // The processor as the machine names it ("x86_64", "arm64").
    QString architecture;
    QString homeDirectory;

    bool operator==(const HomebrewHost&) const = default;

    // This machine, with the given home folder.
    static HomebrewHost current(const QString& homeDirectory);
};

// The places the user can choose for Homebrew. A macOS host offers the two
// standard Mac locations, a Linux host the shared Linux prefix and the one in
// the user's home; every host offers a custom `brew` or folder.
enum class HomebrewLocationChoice { appleSilicon, intel, linuxShared, linuxHome, custom };

QString rawValue(HomebrewLocationChoice choice);
std::optional<HomebrewLocationChoice> homebrewLocationChoiceFromRaw(QStringView raw);
inline size_t qHash(HomebrewLocationChoice choice, size_t seed = 0) { return ::qHash(int(choice), seed); }

// The choices the host offers, in the order the radio group lists them.
QList<HomebrewLocationChoice> homebrewLocationChoices(const HomebrewHost& host);
// The choice that stands for the host's own standard location.
HomebrewLocationChoice defaultHomebrewLocationChoice(const HomebrewHost& host);
// The prefix of a standard choice; nothing for `custom`.
std::optional<QString> standardHomebrewPrefix(HomebrewLocationChoice choice, const HomebrewHost& host);
// The `brew` shown under a standard choice; nothing for `custom`.
std::optional<QString> standardBrewPath(HomebrewLocationChoice choice, const HomebrewHost& host);
// The choice's title, looked up in the localisation table by its English wording.
QString title(HomebrewLocationChoice choice);
// The architecture row's text: "Apple Silicon" or "Intel" on a Mac, the
// processor's own name elsewhere. Shown as it stands, never translated.
QString architectureText(const HomebrewHost& host);

// The choice that shows a stored prefix: the host's default when none is
// stored, the standard choice whose prefix equals the stored one once both
// are standardised, else `custom`. Only the host's own choices are matched.
HomebrewLocationChoice homebrewLocationChoice(const std::optional<QString>& storedPrefix, const HomebrewHost& host);

// What the custom path field shows after a reload: the stored prefix's
// "bin/brew" under `custom`, else the host's own standard `brew`.
QString customPathFieldText(HomebrewLocationChoice selection, const std::optional<QString>& storedPrefix,
                            const HomebrewHost& host);

// A typed or pasted path without the blanks and line breaks around it.
QString trimmedHomebrewPath(const QString& path);

// The prefix that a path leads to when it names a `brew` usable on this
// host (the `brew` itself, the prefix, or its "bin" folder), else nothing.
std::optional<QString> validatedHomebrewPrefix(const QString& path, const HomebrewHost& host,
                                               const HomebrewLocationResolving& resolver,
                                               const FileManager& fileManager);

} // namespace tarnova
