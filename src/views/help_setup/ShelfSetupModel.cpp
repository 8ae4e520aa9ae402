#include "ShelfSetupModel.h"

#include "operations/LocalHomebrewService.h"
#include "support/CrashReporter.h"
#include "support/Localizable.h"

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
    const qsizetype count = viewModel_ ? viewModel_->librarySnapshot().installedCasks.size() : 0;
    return LocalizedStringResource::shelfSetupBrewfileExportDescription(count).toString();
}

QString ShelfSetupModel::homePath() const
{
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
    if (!viewModel_)
        return makeBrewfileImportPlan(fileName, tokens, {}, [](const Cask&) { return std::nullopt; });
    const CaskCatalogViewModel& viewModel = *viewModel_;
    return makeBrewfileImportPlan(fileName, tokens, viewModel.casks(),
                                  [&viewModel](const Cask& cask) { return viewModel.localState(cask).installationSource; });
}

void ShelfSetupModel::choosingStarted()
{
    if (choosing_)
        return;
    choosing_ = true;
    beginModalAppHangPause();
}

void ShelfSetupModel::choosingCancelled()
{
    endChoosing();
}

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
                     {QFileInfo(*pendingExport_).fileName()});
}

void ShelfSetupModel::exportChosen(const QUrl& file)
{
    endChoosing();
    if (!file.isLocalFile())
        return;
    const QString path = file.toLocalFile();
    // Qt's own save dialog never asks, and it offers ~/Brewfile, where a
    // user's hand-written Brewfile with its taps and formulae usually lives.
    if (brewfileExportReplacesFile(path)) {
        pendingExport_ = path;
        Q_EMIT replaceQuestionChanged();
        return;
    }
    writeExport(path);
}

void ShelfSetupModel::replaceConfirmed()
{
    if (!pendingExport_)
        return;
    const QString path = *std::exchange(pendingExport_, std::nullopt);
    Q_EMIT replaceQuestionChanged();
    writeExport(path);
}

void ShelfSetupModel::replaceDeclined()
{
    if (!pendingExport_)
        return;
    pendingExport_.reset();
    Q_EMIT replaceQuestionChanged();
}

void ShelfSetupModel::writeExport(const QString& path)
{
    BrewfileExportOutcome outcome = exportBrewfile(path, exportTokens(), homePath());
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
    if (!file.isLocalFile())
        co_return;
    QPointer<ShelfSetupModel> self(this);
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
    if (reading.note) {
        importNote_ = reading.note;
        Q_EMIT notesChanged();
        return;
    }
    if (importNote_) {
        importNote_.reset();
        Q_EMIT notesChanged();
    }
    presentPlan(makeImportPlan(reading.fileName, reading.tokens));
}

void ShelfSetupModel::presentPlan(BrewfileImportPlan plan)
{
    if (!viewModel_)
        return;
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
    importSheet_ = nullptr;
    Q_EMIT importSheetChanged();
}

} // namespace tarnova
