#pragma once

#include <QString>
#include <QCoroTask>

#include <optional>

namespace tarnova {

// How the Homebrew-location settings read and change where Homebrew lives.
class HomebrewSettingsApplying {
public:
    virtual ~HomebrewSettingsApplying() = default;

    // The prefix the user chose; absent when they never chose one.
    virtual std::optional<QString> customBrewPrefix() const = 0;
    // Stores the prefix (none or empty forgets the choice) and completes once
    // Homebrew has been looked for there and the installed software scanned again.
    virtual QCoro::Task<> setCustomBrewPrefix(std::optional<QString> prefix) = 0;
};

} // namespace tarnova
