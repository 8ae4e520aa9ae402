/*
 * Drives the import sheet through a list model that flattens the plan into rows and a sheet model
 * that holds the selection, the phase and the failures. The rows keep no copy of the plan or
 * selection but read both through a reference to the sheet. Starting an import moves the phase
 * from preview to running and hands the chosen entries to a coroutine, which awaits one install at
 * a time and ends in done. The selection changes only during the preview, so the counts and texts
 * derived from it stay fixed during and after the run.
 */
#include "BrewfileImportSheetModel.h"

#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

#include <algorithm>

namespace tarnova {

// Lays the rows out once; nothing is inserted or removed later, which relies on the sheet's plan
// staying as constructed. With 2 new entries, 1 skipped and none unimportable, the rows are new 0,
// new 1, the skipped header and skipped 0.
BrewfileImportRows::BrewfileImportRows(const BrewfileImportSheetModel& sheet, QObject* parent)
    : QAbstractListModel(parent), sheet_(sheet)
{
    const BrewfileImportPlan& plan = sheet_.plan();
    for (qsizetype i = 0; i < plan.newEntries.size(); ++i)
        rows_.append({NewEntry, i});
    if (!plan.skippedEntries.isEmpty()) {
        rows_.append(Row{SkippedHeader});
        for (qsizetype i = 0; i < plan.skippedEntries.size(); ++i)
            rows_.append({SkippedEntry, i});
    }
    if (!plan.unimportableEntries.isEmpty()) {
        rows_.append(Row{UnimportableHeader});
        for (qsizetype i = 0; i < plan.unimportableEntries.size(); ++i)
            rows_.append({UnimportableEntry, i});
    }
}

int BrewfileImportRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant BrewfileImportRows::data(const QModelIndex& index, int role) const
{
    // Past this check the index belongs to this model and its row is in range, so the unguarded
    // lookup below holds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_.at(index.row());
    const BrewfileImportPlan& plan = sheet_.plan();
    if (role == KindRole)
        return row.kind;

    // Headers must return here: their entry is -1 and would be out of range in the lists below.
    if (row.kind == SkippedHeader || row.kind == UnimportableHeader) {
        if (role != TextRole)
            return {};
        return row.kind == SkippedHeader ? brewfileSkippedHeader(int(plan.skippedEntries.size()))
                                         : brewfileUnimportableHeader(int(plan.unimportableEntries.size()));
    }

    if (row.kind == UnimportableEntry) {
        const BrewfileImportPlan::UnimportableEntry& entry = plan.unimportableEntries.at(row.entry);
        switch (role) {
        case TokenRole:
        case TextRole: return entry.token;
        case DetailRole: return entry.reason;
        case TileLetterRole: return brewfileEntryTileLetter(entry.token);
        default: return {};
        }
    }

    // Only new and skipped entries get this far, so anything that is not new indexes the skipped
    // list.
    const BrewfileImportPlan::Entry& entry
        = row.kind == NewEntry ? plan.newEntries.at(row.entry) : plan.skippedEntries.at(row.entry);
    switch (role) {
    case TokenRole: return entry.token;
    case TextRole: return entry.displayName();
    case DetailRole: return brewfileEntryVersionText(entry);
    case CaskRole: return entry.cask ? QVariant::fromValue(*entry.cask) : QVariant();
    case TileLetterRole: return brewfileEntryTileLetter(entry.token);
    // Looked up in the sheet at each call, so a changed selection reaches the views only once
    // selectionChanged() announces it.
    case IsSelectedRole: return row.kind == NewEntry && sheet_.selectedTokens().contains(entry.token);
    default: return {};
    }
}

// QML delegates reach the roles by these names, so renaming one breaks the delegates that use it.
QHash<int, QByteArray> BrewfileImportRows::roleNames() const
{
    return {{KindRole, "kind"},       {TokenRole, "token"},   {TextRole, "text"},
            {DetailRole, "detail"},   {CaskRole, "cask"},     {TileLetterRole, "tileLetter"},
            {IsSelectedRole, "isSelected"}};
}

void BrewfileImportRows::selectionChanged()
{
    // New entries fill the first rows, so with 3 of them rows 0 to 2 cover every checkbox. With
    // none the last row would be -1, hence the test.
    const qsizetype newRows = sheet_.plan().newEntries.size();
    if (newRows > 0)
        Q_EMIT dataChanged(index(0), index(int(newRows) - 1), {IsSelectedRole});
}

BrewfileImportSheetModel::BrewfileImportSheetModel(BrewfileImportPlan plan, LocalHomebrewService& service,
                                                   QObject* parent)
    : QObject(parent), plan_(std::move(plan)), service_(&service)
{
    for (const BrewfileImportPlan::Entry& entry : std::as_const(plan_.newEntries))
        selectedTokens_.insert(entry.token);
    // The rows' constructor reads the plan, so plan_ must already be set. Passing the sheet as
    // parent makes it delete the rows.
    rows_ = new BrewfileImportRows(*this, this);
}

BrewfileImportSheetModel::~BrewfileImportSheetModel() = default;

QList<BrewfileImportPlan::Entry> BrewfileImportSheetModel::selectedEntries() const
{
    return selectedBrewfileEntries(plan_, selectedTokens_);
}

BrewfileImportSheetModel::Phase BrewfileImportSheetModel::phase() const
{
    if (phase_.asRunning())
        return Running;
    return phase_.asDone() ? Done : Preview;
}

QString BrewfileImportSheetModel::title() const
{
    return localized(QStringLiteral("shelfSetup.brewfile.sheet.title"));
}

bool BrewfileImportSheetModel::allSelected() const
{
    // Comparing sizes is enough because the set holds only tokens of new entries. It relies on
    // those tokens being distinct in the plan, as the Brewfile parser delivers them. A plan
    // without new entries gives true.
    return selectedTokens_.size() == plan_.newEntries.size();
}

QString BrewfileImportSheetModel::installButtonTitle() const
{
    return brewfileInstallButtonTitle(int(selectedTokens_.size()));
}

bool BrewfileImportSheetModel::canInstall() const
{
    return phase_.isPreview() && !selectedTokens_.isEmpty();
}

double BrewfileImportSheetModel::progressFraction() const
{
    const BrewfileImportPhase::Running* running = phase_.asRunning();
    return running ? brewfileProgressFraction(running->index, int(selectedTokens_.size())) : 0;
}

QString BrewfileImportSheetModel::progressLine() const
{
    const BrewfileImportPhase::Running* running = phase_.asRunning();
    if (!running)
        return {};
    // Rebuilt in plan order, the same order the run received, so the running index names the entry
    // being installed.
    const QList<BrewfileImportPlan::Entry> selected = selectedEntries();
    if (running->index < 0 || running->index >= selected.size())
        return {};
    return brewfileProgressLine(selected.at(running->index).displayName(), running->index, int(selected.size()));
}

QString BrewfileImportSheetModel::summary() const
{
    const BrewfileImportPhase::Done* done = phase_.asDone();
    return done ? brewfileImportSummary(int(selectedTokens_.size()), done->failedCount) : QString();
}

void BrewfileImportSheetModel::setSelected(const QString& token, bool selected)
{
    // Setting a token to the state it already has ends here and emits nothing.
    if (!phase_.isPreview() || selectedTokens_.contains(token) == selected)
        return;
    if (selected) {
        // Keeps foreign tokens out of the set, since allSelected() and the counts in the texts go
        // by its size.
        const bool isNewEntry = std::any_of(plan_.newEntries.cbegin(), plan_.newEntries.cend(),
                                            [&token](const BrewfileImportPlan::Entry& entry) { return entry.token == token; });
        if (!isNewEntry)
            return;
        selectedTokens_.insert(token);
    } else {
        selectedTokens_.remove(token);
    }
    // The checkboxes listen to the rows and the sheet's properties to the sheet's own signal, so
    // both are notified, after the set has changed.
    rows_->selectionChanged();
    Q_EMIT selectionChanged();
}

void BrewfileImportSheetModel::setAllSelected(bool selected)
{
    if (!phase_.isPreview())
        return;
    QSet<QString> tokens;
    if (selected) {
        for (const BrewfileImportPlan::Entry& entry : std::as_const(plan_.newEntries))
            tokens.insert(entry.token);
    }
    if (tokens == selectedTokens_)
        return;
    selectedTokens_ = std::move(tokens);
    rows_->selectionChanged();
    Q_EMIT selectionChanged();
}

void BrewfileImportSheetModel::startImport()
{
    if (!phase_.isPreview() || selectedTokens_.isEmpty())
        return;
    // At once, so that a second press finds the sheet no longer choosing.
    setPhase(BrewfileImportPhase::running(0));
    // The selection is the same, but canInstall also depends on the phase and is announced only by
    // this signal; without it the install button would keep its old state.
    Q_EMIT selectionChanged();
    // The returned task is not kept, since a QCoro task starts at once and runs on without its
    // handle. The entries go by value, so they outlast this call and the sheet.
    runImport(this, service_, selectedEntries());
}

void BrewfileImportSheetModel::dismiss()
{
    if (allowsInteractiveDismissal())
        Q_EMIT dismissRequested();
}

void BrewfileImportSheetModel::setPhase(const BrewfileImportPhase& phase)
{
    // The run sets running(0) again for its first entry; that repeat stops here without a second
    // signal.
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

// Static and given guarded pointers, because the sheet or the service may be destroyed while an
// install is awaited. Each pointer is therefore tested again after an await before it is used.
QCoro::Task<> BrewfileImportSheetModel::runImport(QPointer<BrewfileImportSheetModel> sheet,
                                                  QPointer<LocalHomebrewService> service,
                                                  QList<BrewfileImportPlan::Entry> entries)
{
    QList<BrewfileImportFailure> failures;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BrewfileImportPlan::Entry& entry = entries.at(i);
        if (sheet)
            sheet->setPhase(BrewfileImportPhase::running(int(i)));
        // Once the service is gone, each remaining entry is recorded as refused, so the failure
        // count still covers it.
        if (!service) {
            failures.append({entry.displayName(), localized(QStringLiteral("shelfSetup.brewfile.sheet.refused"))});
            continue;
        }
        // Caught inside the loop, so that one failed install does not keep the later entries from
        // being tried.
        try {
            // Under the token as written, tap included: that is what the file asked for.
            auto installing = service->installCaskReportingOutcome(entry.token);
            // Awaited on its own line: GCC 12 miscompiles some awaits inside conditions.
            const auto outcome = co_await installing;
            if (!brewfileInstallSucceeded(outcome))
                failures.append({entry.displayName(), brewfileNotInstalledReason(outcome)});
        } catch (...) {
            // The operation store holds the failure the rest of the application shows.
            QString reason;
            // The service may have gone during the await. Then, or when the store holds no failed
            // state for this token, the reason stays empty and the sheet shows its text without
            // one.
            if (service) {
                const std::optional<CaskOperationState> state = service->operationStore()->state(entry.token);
                if (const auto* failed = state ? std::get_if<CaskOperationState::Failed>(&state->value) : nullptr)
                    reason = failed->failure.message;
            }
            failures.append({entry.displayName(), reason});
        }
    }
    if (sheet) {
        // Stored before the phase changes, because failureLines is announced by phaseChanged and
        // would otherwise be read while still empty. With 3 chosen and 1 failure the phase becomes
        // done(1), and the summary counts 2 of 3 as installed.
        sheet->failures_ = failures;
        sheet->setPhase(BrewfileImportPhase::done(int(failures.size())));
    }
}

} // namespace tarnova
