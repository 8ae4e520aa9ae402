#pragma once

#include "BrewfileFiles.h"
#include "BrewfileImportPlan.h"
#include "BrewfileImportSheetModel.h"
#include "CatalogViewModelForeign.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

// The Brewfile card of the shelf-setup page: what export would write, the
// outcome notes of both rows, and the import sheet of the last file that
// held casks. It lives as long as the page, so a page shown again starts
// without notes and without a sheet. GUI thread only.
class ShelfSetupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskCatalogViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // Says how many apps an export would write.
    Q_PROPERTY(QString exportDescription READ exportDescription NOTIFY exportDescriptionChanged)
    // Says where a Brewfile to import comes from, in the words of this system.
    Q_PROPERTY(QString importDescription READ importDescription CONSTANT)
    // Empty when there is no note.
    Q_PROPERTY(QString exportNote READ exportNote NOTIFY notesChanged)
    Q_PROPERTY(bool exportNoteIsFailure READ exportNoteIsFailure NOTIFY notesChanged)
    // Names the casks the last export left out; empty when it wrote them all.
    Q_PROPERTY(QString exportLeftOut READ exportLeftOut NOTIFY notesChanged)
    Q_PROPERTY(QString importNote READ importNote NOTIFY notesChanged)
    Q_PROPERTY(bool importNoteIsFailure READ importNoteIsFailure NOTIFY notesChanged)
    // Where both file dialogs open: the home folder.
    Q_PROPERTY(QUrl dialogFolder READ dialogFolder NOTIFY viewModelChanged)
    // The name the save dialog offers, in the home folder.
    Q_PROPERTY(QUrl exportSuggestion READ exportSuggestion NOTIFY viewModelChanged)
    // The sheet of the plan on show; null while there is none. A closed
    // sheet lives on until the next one replaces it, so that views still
    // holding it never see it vanish.
    Q_PROPERTY(tarnova::BrewfileImportSheetModel* importSheet READ importSheet NOTIFY importSheetChanged)
    // An export waits for the user to say whether it may replace the file
    // already at the chosen place; the question names that file.
    Q_PROPERTY(bool asksToReplace READ asksToReplace NOTIFY replaceQuestionChanged)
    Q_PROPERTY(QString replaceQuestion READ replaceQuestion NOTIFY replaceQuestionChanged)
    // From the chosen file until its note shows or the user keeps the file
    // there; meanwhile another export is turned away, and the button waits.
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
public:
    static inline const QString exportFileName = QStringLiteral("Brewfile");

    explicit ShelfSetupModel(QObject* parent = nullptr);
    ~ShelfSetupModel() override;

    CaskCatalogViewModel* viewModel() const { return viewModel_; }
    void setViewModel(CaskCatalogViewModel* viewModel);

    QString exportDescription() const;
    QString importDescription() const;
    QString exportNote() const { return exportNote_ ? exportNote_->message : QString(); }
    bool exportNoteIsFailure() const { return exportNote_ && exportNote_->isFailure; }
    QString importNote() const { return importNote_ ? importNote_->message : QString(); }
    bool importNoteIsFailure() const { return importNote_ && importNote_->isFailure; }
    QString exportLeftOut() const { return exportLeftOut_; }
    bool asksToReplace() const { return pendingExport_.has_value(); }
    bool exporting() const { return exporting_; }
    QString replaceQuestion() const;
    const std::optional<BrewfileNote>& exportNoteValue() const { return exportNote_; }
    const std::optional<BrewfileNote>& importNoteValue() const { return importNote_; }
    QString homePath() const;
    QUrl dialogFolder() const;
    QUrl exportSuggestion() const;
    BrewfileImportSheetModel* importSheet() const { return importSheet_; }

    // The tokens an export writes: every catalogue cask on this machine, however it got there.
    QStringList exportTokens() const;
    // Sorts the tokens by the catalogue and how each cask is present here.
    BrewfileImportPlan makeImportPlan(const QString& fileName, const QStringList& tokens) const;

    // A file dialog opens; hang tracking pauses until it closes.
    Q_INVOKABLE void choosingStarted();
    // The dialog closed without a file: nothing changes.
    Q_INVOKABLE void choosingCancelled();
    // Writes the Brewfile to the chosen file off the GUI thread and notes how
    // it went; first asks whether to replace a file already there, and
    // refuses a folder, a pipe or a device, or an address of no local file.
    // Does nothing while an earlier export is under way.
    Q_INVOKABLE void exportChosen(const QUrl& file);
    // The same, ending when the outcome is noted or the question is asked.
    QCoro::Task<> exportFile(QUrl file);
    // The answers to that question: Replace writes, Cancel leaves the file be.
    Q_INVOKABLE void replaceConfirmed();
    Q_INVOKABLE void replaceDeclined();
    // Replace, ending when the outcome is noted.
    QCoro::Task<> confirmReplace();
    // Reads the chosen file off the GUI thread; shows the import sheet when
    // it lists casks, else notes why there is nothing to import.
    Q_INVOKABLE void importChosen(const QUrl& file);
    // The same, ending when the file has been read and its outcome shown.
    QCoro::Task<> importFile(QUrl file);
    // The sheet was dismissed.
    Q_INVOKABLE void closeImportSheet();

Q_SIGNALS:
    void viewModelChanged();
    void replaceQuestionChanged();
    void exportingChanged();
    void exportDescriptionChanged();
    void notesChanged();
    void importSheetChanged();

private:
    void endChoosing();
    void setExporting(bool exporting);
    QCoro::Task<> writeExport(QString path);
    void showExport(BrewfileExportOutcome outcome);
    void showImport(const BrewfileImportReading& reading);
    void presentPlan(BrewfileImportPlan plan);

    QPointer<CaskCatalogViewModel> viewModel_;
    QMetaObject::Connection snapshotConnection_;
    std::optional<BrewfileNote> exportNote_;
    std::optional<BrewfileNote> importNote_;
    QString exportLeftOut_;
    // The chosen file an export would replace, while the user decides.
    std::optional<QString> pendingExport_;
    bool exporting_ = false;
    // Only the last import chosen shows its outcome.
    quint64 importGeneration_ = 0;
    BrewfileImportSheetModel* importSheet_ = nullptr;
    BrewfileImportSheetModel* lastSheet_ = nullptr;
    bool choosing_ = false;
};

} // namespace tarnova
