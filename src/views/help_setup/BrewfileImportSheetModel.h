#pragma once

#include "BrewfileImportSheet.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

class BrewfileImportSheetModel;
class LocalHomebrewService;

// The lines of the import sheet's list, in order: the new entries, then
// (each only when it has entries) the header and entries already on this
// machine, and the header and entries that cannot be imported.
class BrewfileImportRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the import sheet")
public:
    // QML reads enumeration values only when they start with a capital.
    enum Kind { NewEntry, SkippedHeader, SkippedEntry, UnimportableHeader, UnimportableEntry };
    Q_ENUM(Kind)
    enum Role {
        KindRole = Qt::UserRole + 1,
        TokenRole,
        // The entry's name; the header's text.
        TextRole,
        // "v1.2" for an entry with a cask, the reason for an unimportable one.
        DetailRole,
        // A tarnova::Cask, or nothing.
        CaskRole,
        TileLetterRole,
        IsSelectedRole,
    };

    explicit BrewfileImportRows(const BrewfileImportSheetModel& sheet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Tells the views that the checkboxes may have changed.
    void selectionChanged();

private:
    struct Row {
        Kind kind;
        // Into the plan's list of the row's kind; -1 for a header.
        qsizetype entry = -1;
    };
    const BrewfileImportSheetModel& sheet_;
    QList<Row> rows_;
};

// The import sheet over one plan: which new entries are chosen, the
// installs run one after another through the local Homebrew service, and
// every text the sheet shows. GUI thread only.
class BrewfileImportSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the shelf-setup page")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(tarnova::BrewfileImportRows* rows READ rows CONSTANT)
    Q_PROPERTY(bool hasNewEntries READ hasNewEntries CONSTANT)
    // Shown in place of the select-all checkbox; empty while there is something to choose.
    Q_PROPERTY(QString nothingToChooseText READ nothingToChooseText CONSTANT)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString selectAllLabel READ selectAllLabel NOTIFY selectionChanged)
    Q_PROPERTY(QString dismissTitle READ dismissTitle CONSTANT)
    Q_PROPERTY(QString installButtonTitle READ installButtonTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY selectionChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY phaseChanged)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY phaseChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY phaseChanged)
    // Once done: each cask that was not installed and why; empty when all were.
    Q_PROPERTY(QString failureLines READ failureLines NOTIFY phaseChanged)
    // Done, and every chosen cask installed: the only end shown as a success.
    Q_PROPERTY(bool allInstalled READ allInstalled NOTIFY phaseChanged)
    // The file's tap, brew and mas lines that the import skips, and why; empty without any.
    Q_PROPERTY(QString skippedLinesText READ skippedLinesText CONSTANT)
    // The sheet may be closed without its buttons (Escape), except while installing.
    Q_PROPERTY(bool allowsInteractiveDismissal READ allowsInteractiveDismissal NOTIFY phaseChanged)
public:
    // QML reads enumeration values only when they start with a capital.
    enum Phase { Preview, Running, Done };
    Q_ENUM(Phase)

    // Every new entry starts chosen.
    BrewfileImportSheetModel(BrewfileImportPlan plan, LocalHomebrewService& service, QObject* parent = nullptr);
    ~BrewfileImportSheetModel() override;

    const BrewfileImportPlan& plan() const { return plan_; }
    const BrewfileImportPhase& currentPhase() const { return phase_; }
    const QSet<QString>& selectedTokens() const { return selectedTokens_; }
    QList<BrewfileImportPlan::Entry> selectedEntries() const;

    Phase phase() const;
    QString title() const;
    QString subtitle() const { return brewfileImportSubtitle(plan_); }
    BrewfileImportRows* rows() const { return rows_; }
    bool hasNewEntries() const { return !plan_.newEntries.isEmpty(); }
    QString nothingToChooseText() const { return brewfileNothingToChooseText(plan_); }
    bool allSelected() const;
    QString selectAllLabel() const { return brewfileSelectAllLabel(allSelected()); }
    QString dismissTitle() const { return brewfileDismissButtonTitle(plan_); }
    QString installButtonTitle() const;
    bool canInstall() const;
    double progressFraction() const;
    QString progressLine() const;
    QString summary() const;
    QString failureLines() const { return brewfileImportFailureLines(failures_); }
    const QList<BrewfileImportFailure>& failures() const { return failures_; }
    bool allInstalled() const { return phase_.asDone() && phase_.asDone()->failedCount == 0; }
    QString skippedLinesText() const { return brewfileSkippedLinesText(plan_.skippedLines); }
    bool allowsInteractiveDismissal() const { return !phase_.asRunning(); }

    // Only while choosing; a token of no new entry is ignored.
    Q_INVOKABLE void setSelected(const QString& token, bool selected);
    Q_INVOKABLE void setAllSelected(bool selected);
    // Installs the chosen entries one after another. Only from the preview
    // with something chosen; the run goes on to its end, also when the sheet
    // goes away.
    Q_INVOKABLE void startImport();
    // Asks the page to close the sheet; ignored while installing.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void phaseChanged();
    void selectionChanged();
    void dismissRequested();

private:
    void setPhase(const BrewfileImportPhase& phase);
    static QCoro::Task<> runImport(QPointer<BrewfileImportSheetModel> sheet, QPointer<LocalHomebrewService> service,
                                   QList<BrewfileImportPlan::Entry> entries);

    BrewfileImportPlan plan_;
    QPointer<LocalHomebrewService> service_;
    BrewfileImportPhase phase_ = BrewfileImportPhase::preview();
    QSet<QString> selectedTokens_;
    // The chosen casks that were not installed, in order.
    QList<BrewfileImportFailure> failures_;
    BrewfileImportRows* rows_ = nullptr;
};

} // namespace tarnova
