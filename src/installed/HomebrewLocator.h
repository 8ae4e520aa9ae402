#pragma once

#include "FileManager.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tarnova {

// Where Homebrew lives. Every function reads the user defaults, the process
// environment and the file system afresh; none reports an error, failure is
// an absent result. Paths are absolute with '/' separators.

// The prefix chosen by "customBrewPrefix", else by HOMEBREW_PREFIX, else this
// machine's standard prefix. The first of the two settings that holds text
// decides, even when that text names no usable prefix.
std::optional<QString> defaultBrewPrefix();

// The path as a prefix, when it is not empty and its "bin/brew" suits this
// machine's processor. Neither needs to exist.
std::optional<QString> compatiblePrefixURL(const QString& prefixPath);

// Whether a `brew` suits the processor: one that belongs to the other
// architecture's standard prefix does not; any other does.
bool isBrewPathCompatible(const QString& brewPath, bool isArm64);

// The Caskroom inside the custom prefix when one is given (with no fallback
// when that prefix is unusable), else inside the default prefix; only when it exists.
std::optional<QString> locateCaskroom(const std::optional<QString>& customPrefix,
                                      const FileManager& fileManager = FileManager::defaultManager());

// The default prefix's "bin/brew", when it is an executable that suits this machine.
std::optional<QString> locateBrewExecutable(const FileManager& fileManager = FileManager::defaultManager());

// Where command-line tools installed by other means are sought: Homebrew's
// "bin" (when there is a prefix), then "~/.local/bin" and "~/bin". Not tested for existence.
QStringList externalToolSearchDirectories(const FileManager& fileManager = FileManager::defaultManager());

// Turns a file or folder the user picked into a Homebrew prefix.
class HomebrewLocationResolving {
public:
    virtual ~HomebrewLocationResolving() = default;
    // The prefix for the chosen `brew`, the prefix itself, or its "bin"
    // folder; nothing otherwise. Does not judge compatibility.
    virtual std::optional<QString> resolveHomebrewPrefix(const QString& chosenPath,
                                                         const FileManager& fileManager) const = 0;
};

class SystemHomebrewLocationResolver final : public HomebrewLocationResolving {
public:
    std::optional<QString> resolveHomebrewPrefix(const QString& chosenPath,
                                                 const FileManager& fileManager) const override;
};

} // namespace tarnova
