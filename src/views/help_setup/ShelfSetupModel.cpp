/*
 * Runs the export and import of a Brewfile as coroutines that leave file work to worker threads
 * and keep all state on the GUI thread. An export checks the chosen place, then either writes at
 * once or parks the path in pendingExport_ until the user answers; exporting_ stays set across
 * that wait. An import reads the file, sorts its tokens into a plan and shows that in a sheet, or
 * shows a note instead. The model may be destroyed during a wait, so each coroutine that touches
 * it afterwards checks a QPointer first.
 */
#include "ShelfSetupModel.h"

#include "operations/LocalHomebrewService.h"
#include "support/CrashReporter.h"
#include "support/Localizable.h"
#include "support/SystemWording.h"

#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

namespace tarnova {

ShelfSetupModel::ShelfSetupModel(QObject* parent) : QObject(parent) {}

ShelfSetupModel::~ShelfSetupModel()
{
    // A dialog still open when the page goes away must not leave hang tracking paused.
    endChoosing();
}

void ShelfSetupModel::setViewModel(CaskCatalogViewModel* viewModel)
{
    if (viewModel_ == viewModel)
        return;
    // Without this, snapshots of the former view model would go on announcing a new description.
    disconnect(snapshotConnection_);
    viewModel_ = viewModel;
    if (viewModel_) {
        snapshotConnection_ = connect(viewModel_, &CaskCatalogViewModel::librarySnapshotChanged, this,
                                      &ShelfSetupModel::exportDescriptionChanged);
    }
    Q_EMIT viewModelChanged();
    Q_EMIT exportDescriptionChanged();
}

QString ShelfSetupModel::exportDescription() const
{
    // Without a view model the count is 0, so the text is still complete.
    const qsizetype count = viewModel_ ? viewModel_->librarySnapshot().installedCasks.size() : 0;
    return LocalizedStringResource::withArguments(forThisSystem(MACOS_TEXT("shelfSetup.brewfile.export.description"),
                                                                LOCALIZABLE_TEXT("shelfSetup.brewfile.export.description.linux")),
                                                  {qint64(count)})
        .toString();
}

QString ShelfSetupModel::importDescription() const
{
    return localized(forThisSystem(MACOS_TEXT("shelfSetup.brewfile.import.description"),
                                   LOCALIZABLE_TEXT("shelfSetup.brewfile.import.description.linux")));
}

QString ShelfSetupModel::homePath() const
{
    // The fallback gives the file dialogs a folder even before a view model is set.
    const std::shared_ptr<const FileManager>& files
        = viewModel_ ? viewModel_->localHomebrew().fileManager() : FileManager::sharedDefaultManager();
    return files->homeDirectoryForCurrentUser();
}

QUrl ShelfSetupModel::dialogFolder() const
{
    return QUrl::fromLocalFile(homePath());
}

QUrl ShelfSetupModel::exportSuggestion() const
{
    return QUrl::fromLocalFile(homePath() + u'/' + exportFileName);
}

QStringList ShelfSetupModel::exportTokens() const
{
    QStringList tokens;
    if (!viewModel_)
        return tokens;
    for (const Cask& cask : viewModel_->librarySnapshot().installedCasks)
        tokens.append(cask.token);
    return tokens;
}

BrewfileImportPlan ShelfSetupModel::makeImportPlan(const QString& fileName, const QStringList& tokens) const
{
    // With no view model the tokens are sorted against an empty catalogue, and no cask has an
    // installation source.
    if (!viewModel_)
        return makeBrewfileImportPlan(fileName, tokens, {}, [](const Cask&) { return std::nullopt; });
    const CaskCatalogViewModel& viewModel = *viewModel_;
    return makeBrewfileImportPlan(fileName, tokens, viewModel.casks(),
                                  [&viewModel](const Cask& cask) { return viewModel.localState(cask).installationSource; });
}

void ShelfSetupModel::choosingStarted()
{
    // The flag keeps pauses paired: a second start without an end between them must not begin a
    // second pause that nothing would end.
    if (choosing_)
        return;
    choosing_ = true;
    beginModalAppHangPause();
}

void ShelfSetupModel::choosingCancelled()
{
    endChoosing();
}

// Reached from a cancel, a chosen file and the destructor alike; whichever comes first after a
// start ends the pause, and the others find the flag cleared.
void ShelfSetupModel::endChoosing()
{
    if (!choosing_)
        return;
    choosing_ = false;
    endModalAppHangPause();
}

QString ShelfSetupModel::replaceQuestion() const
{
    if (!pendingExport_)
        return {};
    return localized(QStringLiteral("shelfSetup.brewfile.export.replaceQuestion"),
                     {shownInNote(QFileInfo(*pendingExport_).fileName(), 200)});
}

void ShelfSetupModel::exportChosen(const QUrl& file)
{
    exportFile(file);
}

// The address is taken by value because the coroutine can outlive the caller's reference once it
// suspends.
QCoro::Task<> ShelfSetupModel::exportFile(QUrl file)
{
    endChoosing();
    // exporting_ is also set while the replace question is open, so a second export cannot
    // overwrite the pending path.
    if (file.isEmpty() || exporting_)
        co_return;
    const std::variant<QString, BrewfileNote> target = brewfileExportPath(file);
    if (const auto* refusal = std::get_if<BrewfileNote>(&target)) {
        showExport({*refusal, {}});
        co_return;
    }
    const QString path = std::get<QString>(target);
    // Set before the first suspension, so that a call arriving while the place is being checked is
    // turned away above.
    setExporting(true);
    QPointer<ShelfSetupModel> self(this);
    // Even a look at a folder on a stalled network share must not freeze the window.
    const BrewfileExportPlace place = co_await QtConcurrent::run(&brewfileExportPlace, path);
    if (!self)
        co_return;
    if (place == BrewfileExportPlace::file) {
        // Qt's own save dialog never asks, and it offers ~/Brewfile, where a
        // user's hand-written Brewfile with its taps and formulae usually lives.
        pendingExport_ = path;
        Q_EMIT replaceQuestionChanged();
        // Leaves exporting_ set on purpose: confirmReplace clears it through writeExport,
        // replaceDeclined clears it directly.
        co_return;
    }
    // The write refuses a folder, a pipe or a device itself; asking first
    // could only lead to that refusal.
    co_await writeExport(path);
}

void ShelfSetupModel::replaceConfirmed()
{
    confirmReplace();
}

QCoro::Task<> ShelfSetupModel::confirmReplace()
{
    if (!pendingExport_)
        co_return;
    // The path is taken out before the wait, so a second Replace finds nothing pending and cannot
    // start another write.
    const QString path = *std::exchange(pendingExport_, std::nullopt);
    Q_EMIT replaceQuestionChanged();
    co_await writeExport(path);
}

void ShelfSetupModel::replaceDeclined()
{
    // Once Replace has taken the path, a late Cancel stops here and leaves exporting_ set for the
    // running write.
    if (!pendingExport_)
        return;
    pendingExport_.reset();
    Q_EMIT replaceQuestionChanged();
    setExporting(false);
}

void ShelfSetupModel::setExporting(bool exporting)
{
    if (exporting_ == exporting)
        return;
    exporting_ = exporting;
    Q_EMIT exportingChanged();
}

QCoro::Task<> ShelfSetupModel::writeExport(QString path)
{
    // The tokens and the home path are collected on the GUI thread, before the worker starts. They
    // are those of the moment of writing, so casks installed while the question was open are
    // included once the snapshot has them.
    QPointer<ShelfSetupModel> self(this);
    // The write checks the place once more: it may have changed while the user was asked.
    BrewfileExportOutcome outcome = co_await QtConcurrent::run(&exportBrewfile, path, exportTokens(), homePath());
    if (!self)
        co_return;
    // The note comes before the flag is cleared, so the outcome is in place when the button
    // becomes available again.
    showExport(std::move(outcome));
    setExporting(false);
}

void ShelfSetupModel::showExport(BrewfileExportOutcome outcome)
{
    exportNote_ = std::move(outcome.note);
    exportLeftOut_ = brewfileLeftOutText(outcome.leftOutTokens);
    Q_EMIT notesChanged();
}

void ShelfSetupModel::importChosen(const QUrl& file)
{
    importFile(file);
}

QCoro::Task<> ShelfSetupModel::importFile(QUrl file)
{
    endChoosing();
    // An address of no local file leaves the notes, the sheet and any import still being read as
    // they are.
    if (!file.isLocalFile())
        co_return;
    QPointer<ShelfSetupModel> self(this);
    // If a second file is chosen while the first is read, the first holds 1 and the counter stands
    // at 2, so the first result is dropped whichever finishes first.
    const quint64 generation = ++importGeneration_;
    // A pipe, a device or a slow disk must never stall the window.
    QFuture<BrewfileImportReading> reading = QtConcurrent::run(&readBrewfileForImport, file.toLocalFile(), homePath());
    const BrewfileImportReading read = co_await reading;
    if (!self || generation != importGeneration_)
        co_return;
    showImport(read);
}

void ShelfSetupModel::showImport(const BrewfileImportReading& reading)
{
    // A note leaves a sheet already on show untouched; a reading without one clears the old note
    // before its plan is presented.
    if (reading.note) {
        importNote_ = reading.note;
        Q_EMIT notesChanged();
        return;
    }
    if (importNote_) {
        importNote_.reset();
        Q_EMIT notesChanged();
    }
    BrewfileImportPlan plan = makeImportPlan(reading.fileName, reading.tokens);
    plan.skippedLines = reading.skippedLines;
    presentPlan(std::move(plan));
}

void ShelfSetupModel::presentPlan(BrewfileImportPlan plan)
{
    if (!viewModel_)
        return;
    // lastSheet_ holds the newest sheet even after it is closed, while importSheet_ is what views
    // see. The previous sheet is deleted only after the change signal, and then through the event
    // loop, so views can switch first. As children of this model, sheets end with it at the
    // latest.
    BrewfileImportSheetModel* previous = lastSheet_;
    lastSheet_ = new BrewfileImportSheetModel(std::move(plan), viewModel_->localHomebrew(), this);
    connect(lastSheet_, &BrewfileImportSheetModel::dismissRequested, this, &ShelfSetupModel::closeImportSheet);
    importSheet_ = lastSheet_;
    Q_EMIT importSheetChanged();
    if (previous)
        previous->deleteLater();
}

void ShelfSetupModel::closeImportSheet()
{
    if (!importSheet_)
        return;
    // Only the visible pointer is cleared; lastSheet_ still holds the sheet, for presentPlan to
    // delete later.
    importSheet_ = nullptr;
    Q_EMIT importSheetChanged();
}

} // namespace tarnova
