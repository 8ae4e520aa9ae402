#pragma once

#include "catalog/Cask.h"
#include "installed/CaskLocalState.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace tarnova {

// What an imported Brewfile asks for: the casks to offer for installation,
// those already on this machine, and the entries that can never be installed.
struct BrewfileImportPlan {
    struct Entry {
        // Exactly as written in the file, tap prefix included; what gets installed.
        QString token;
        // The catalogue's cask for the token, absent when it has none.
        std::optional<Cask> cask;

        // The cask's first name, else the cask's token, else the entry's token.
        QString displayName() const { return cask ? cask->displayName() : token; }

        bool operator==(const Entry&) const = default;
    };

    // An entry that is not a cask token `brew` may be given.
    struct UnimportableEntry {
        QString token;
        // Why it is not imported, for the user.
        QString reason;

        bool operator==(const UnimportableEntry&) const = default;
    };

    QUuid id;
    // How the sheet names the source file.
    QString fileName;
    // Casks already present on this machine in any way, in file order.
    QList<Entry> skippedEntries;
    // Every other importable token, in file order.
    QList<Entry> newEntries;
    // Tokens without Homebrew's token form, in file order; never installed.
    QList<UnimportableEntry> unimportableEntries;
    // The file's tap, brew and mas lines, which an import of casks skips.
    QStringList skippedLines;

    bool operator==(const BrewfileImportPlan&) const = default;
};

// How a catalogue cask is present on this machine; nothing when it is not.
using CaskInstallationSourceLookup = std::function<std::optional<CaskInstallationSource>(const Cask&)>;

// Sorts parsed Brewfile tokens into a plan with a fresh id. A bare token, or
// one qualified with the tap of the catalogue cask of that name or another of
// Homebrew's own taps, takes that cask; a token from any other tap keeps no
// catalogue identity, so a third-party cask never shows as (or is skipped
// as) the official one.
BrewfileImportPlan makeBrewfileImportPlan(const QString& fileName, const QStringList& tokens,
                                          const QList<Cask>& catalog,
                                          const CaskInstallationSourceLookup& installationSource);

} // namespace tarnova
