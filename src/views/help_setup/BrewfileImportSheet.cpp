/*
 * Supplies the import sheet's wording and small calculations as functions without state, each
 * working only from the plan, counts, failures or outcome passed in. The sheet's model calls them
 * with its current selection and phase. Two of them read an install outcome and must agree: one
 * decides whether it counts as installed, the other words the reason when it does not.
 */
#include "BrewfileImportSheet.h"

#include "support/Localizable.h"

namespace tarnova {

bool brewfileInstallSucceeded(HomebrewMutationOutcome outcome)
{
    switch (outcome) {
    case HomebrewMutationOutcome::completed:
    // For an install, only a nonzero exit after the cask was in place is forgiven.
    case HomebrewMutationOutcome::recovered: return true;
    case HomebrewMutationOutcome::cancelled:
    case HomebrewMutationOutcome::refused: return false;
    }
    // Reached only by a value that matches no case above; it counts as not installed.
    return false;
}

// Walks the plan and not the set, because a QSet has no dependable order, while the install order
// and the progress index need one. A token in the set that is not among the new entries is simply
// left out.
QList<BrewfileImportPlan::Entry> selectedBrewfileEntries(const BrewfileImportPlan& plan,
                                                         const QSet<QString>& selectedTokens)
{
    QList<BrewfileImportPlan::Entry> selected;
    for (const BrewfileImportPlan::Entry& entry : plan.newEntries) {
        if (selectedTokens.contains(entry.token))
            selected.append(entry);
    }
    return selected;
}

QString brewfileImportSubtitle(const BrewfileImportPlan& plan)
{
    // The skipped tap, brew and mas lines are not counted: 3 new, 2 skipped and 1 unimportable
    // entry give 6.
    const qsizetype listed = plan.newEntries.size() + plan.skippedEntries.size() + plan.unimportableEntries.size();
    return LocalizedStringResource::shelfSetupBrewfileSheetSubtitle(plan.fileName, listed).toString();
}

QString brewfileNothingToChooseText(const BrewfileImportPlan& plan)
{
    if (!plan.newEntries.isEmpty())
        return {};
    // "Already installed" would not be true of entries that cannot be imported.
    if (!plan.unimportableEntries.isEmpty())
        return localized(QStringLiteral("shelfSetup.brewfile.sheet.nothingToInstall"));
    // Also the answer for a plan with no entries at all.
    return localized(QStringLiteral("shelfSetup.brewfile.sheet.nothingNew"));
}

QString brewfileSelectAllLabel(bool allSelected)
{
    return allSelected ? localized(QStringLiteral("shelfSetup.brewfile.sheet.deselectAll"))
                       : localized(QStringLiteral("shelfSetup.brewfile.sheet.selectAll"));
}

QString brewfileSkippedHeader(int count)
{
    return LocalizedStringResource::shelfSetupBrewfileSheetSkipped(count).toString();
}

QString brewfileUnimportableHeader(int count)
{
    return localized(QStringLiteral("shelfSetup.brewfile.sheet.unimportable.header"), {qint64(count)});
}

QString brewfileDismissButtonTitle(const BrewfileImportPlan& plan)
{
    return plan.newEntries.isEmpty() ? localized(QStringLiteral("Done")) : localized(QStringLiteral("Cancel"));
}

QString brewfileInstallButtonTitle(int selectedCount)
{
    return LocalizedStringResource::shelfSetupBrewfileSheetInstallButton(selectedCount).toString();
}

QString brewfileProgressLine(const QString& displayName, int index, int count)
{
    // The index counts from zero and the shown number from one, so index 0 of 3 is shown as 1 of
    // 3. Widening before the addition keeps it from overflowing int.
    return localized(QStringLiteral("shelfSetup.brewfile.sheet.pouring"),
                     {displayName, qint64(index) + 1, qint64(count)});
}

double brewfileProgressFraction(int index, int count)
{
    // Guards the division, and also qBound, whose upper limit would otherwise lie below its lower
    // one.
    if (count <= 0)
        return 0;
    // Counts the installs before the current one: with 4 chosen, index 0 gives 0 and index 3 gives
    // 0.75. An index out of range is clamped, so 9 also gives 0.75.
    return double(qBound(0, index, count - 1)) / double(count);
}

QString brewfileImportSummary(int selectedCount, int failedCount)
{
    if (failedCount <= 0)
        return LocalizedStringResource::shelfSetupBrewfileSheetDone(selectedCount).toString();
    // The arguments are installed, chosen and failed, in that order: 5 chosen with 2 failures pass
    // 3, 5 and 2.
    return localized(QStringLiteral("shelfSetup.brewfile.sheet.doneWithFailures"),
                     {qint64(selectedCount) - failedCount, qint64(selectedCount), qint64(failedCount)});
}

QString brewfileNotInstalledReason(HomebrewMutationOutcome outcome)
{
    switch (outcome) {
    case HomebrewMutationOutcome::completed:
    case HomebrewMutationOutcome::recovered:
        break;
    case HomebrewMutationOutcome::cancelled:
        return localized(QStringLiteral("shelfSetup.brewfile.sheet.cancelled"));
    case HomebrewMutationOutcome::refused:
        return localized(QStringLiteral("shelfSetup.brewfile.sheet.refused"));
    }
    // An empty reason is not an error for the caller: the failure lines then use a text that names
    // only the cask.
    return QString();
}

QString brewfileImportFailureLines(const QList<BrewfileImportFailure>& failures)
{
    QStringList lines;
    // Trimming before the cut keeps a leading blank line from being taken as the reason; the
    // second trim removes blanks left at the end of that first line.
    for (const BrewfileImportFailure& failure : failures) {
        // The first line says what went wrong; the rest is `brew`'s own output.
        const QString reason = failure.reason.trimmed().section(u'\n', 0, 0).trimmed();
        if (reason.isEmpty())
            lines.append(localized(QStringLiteral("shelfSetup.brewfile.sheet.notInstalled"), {failure.displayName}));
        else
            lines.append(localized(QStringLiteral("shelfSetup.brewfile.sheet.failure"), {failure.displayName, reason}));
    }
    return lines.join(u'\n');
}

QString brewfileSkippedLinesText(const QStringList& skippedLines)
{
    if (skippedLines.isEmpty())
        return QString();
    return localized(QStringLiteral("shelfSetup.brewfile.skippedLines"), {skippedLines.join(QStringLiteral("; "))});
}

QString brewfileEntryVersionText(const BrewfileImportPlan::Entry& entry)
{
    return entry.cask ? shownVersion(entry.cask->normalizedVersion()) : QString();
}

QString brewfileEntryTileLetter(const QString& token)
{
    if (token.isEmpty())
        return {};
    // A whole character, also beyond the Basic Multilingual Plane.
    const qsizetype length = token.at(0).isHighSurrogate() && token.size() > 1 ? 2 : 1;
    // Upper-casing comes after the cut and can lengthen the text: a leading ß becomes SS.
    return token.left(length).toUpper();
}

} // namespace tarnova
