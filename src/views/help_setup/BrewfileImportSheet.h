#pragma once

#include "BrewfileImportPlan.h"

#include "homebrew/HomebrewMutationSequence.h"

#include <QList>
#include <QSet>
#include <QString>
#include <variant>

namespace tarnova {

// Where the Brewfile import sheet stands: choosing, installing the entry at
// `index` of the chosen ones, or finished with the number of chosen casks
// that were not installed.
struct BrewfileImportPhase {
    struct Preview {
        bool operator==(const Preview&) const = default;
    };
    struct Running {
        int index = 0;
        bool operator==(const Running&) const = default;
    };
    struct Done {
        // Installs that failed, were cancelled or were refused.
        int failedCount = 0;
        bool operator==(const Done&) const = default;
    };

    std::variant<Preview, Running, Done> value;

    static BrewfileImportPhase preview() { return {Preview{}}; }
    static BrewfileImportPhase running(int index) { return {Running{index}}; }
    static BrewfileImportPhase done(int failedCount) { return {Done{failedCount}}; }

    bool isPreview() const { return std::holds_alternative<Preview>(value); }
    const Running* asRunning() const { return std::get_if<Running>(&value); }
    const Done* asDone() const { return std::get_if<Done>(&value); }

    bool operator==(const BrewfileImportPhase&) const = default;
};

// Whether an install that raised no error put the cask on the machine: a
// cancelled run, or one the operation store refused to start, did not.
bool brewfileInstallSucceeded(HomebrewMutationOutcome outcome);

// The chosen entries of a plan, in the plan's order.
QList<BrewfileImportPlan::Entry> selectedBrewfileEntries(const BrewfileImportPlan& plan,
                                                         const QSet<QString>& selectedTokens);

// A chosen cask that was not installed, and why.
struct BrewfileImportFailure {
    QString displayName;
    // The failure's message as the rest of the application shows it.
    QString reason;
    bool operator==(const BrewfileImportFailure&) const = default;
};

// Why an install that raised no error left the cask off the machine; empty
// when it did not.
QString brewfileNotInstalledReason(HomebrewMutationOutcome outcome);

// --- The sheet's texts ----------------------------------------------------------

// "<file> lists <n> casks": every entry the file named, the unimportable ones too.
QString brewfileImportSubtitle(const BrewfileImportPlan& plan);
// The line in place of the select-all checkbox when nothing can be chosen;
// empty when something can.
QString brewfileNothingToChooseText(const BrewfileImportPlan& plan);
QString brewfileSelectAllLabel(bool allSelected);
QString brewfileSkippedHeader(int count);
QString brewfileUnimportableHeader(int count);
// "Done" when there is nothing to install, else "Cancel".
QString brewfileDismissButtonTitle(const BrewfileImportPlan& plan);
QString brewfileInstallButtonTitle(int selectedCount);
// "Installing <name> (i + 1 of n)…".
QString brewfileProgressLine(const QString& displayName, int index, int count);
// i / n of the bar: empty while the first install runs, never full.
double brewfileProgressFraction(int index, int count);
// All installed, or how many of how many were installed and how many not.
QString brewfileImportSummary(int selectedCount, int failedCount);
// One line per cask that was not installed: its name and why.
QString brewfileImportFailureLines(const QList<BrewfileImportFailure>& failures);
// That an import installs casks only, and the lines it skipped; empty
// without any.
QString brewfileSkippedLinesText(const QStringList& skippedLines);

// The cask's short version as subtitles show it ("v1.2", "latest"); empty for
// an entry without a cask.
QString brewfileEntryVersionText(const BrewfileImportPlan::Entry& entry);
// The upper-cased first character of the token, on the tile of an entry without a cask.
QString brewfileEntryTileLetter(const QString& token);

} // namespace tarnova
