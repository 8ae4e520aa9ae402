#pragma once

#include "MaintenancePageRules.h"

#include "maintenance/MaintenanceViewModel.h"
#include "maintenance/RelativeDateRefresh.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// The maintenance page over the maintenance model: the health card and the
// Homebrew and collection widgets as finished texts, colours and controls
// (MaintenancePageRules), the page's own open check details, and the calls
// its controls make. Made by the page each time it is shown, so the open
// details start closed again.
class MaintenancePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::MaintenanceViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

    // Health card.
    Q_PROPERTY(QString healthSummaryText READ healthSummaryText NOTIFY changed)
    Q_PROPERTY(bool doctorRunning READ doctorRunning NOTIFY changed)
    Q_PROPERTY(QString runButtonTitle READ runButtonTitle NOTIFY changed)
    Q_PROPERTY(bool showsReviewPill READ showsReviewPill NOTIFY changed)
    Q_PROPERTY(QString reviewPillTitle READ reviewPillTitle NOTIFY changed)
    Q_PROPERTY(bool showsCheckList READ showsCheckList NOTIFY changed)
    // One entry per check: id, passed, label, detail, needsToggle.
    Q_PROPERTY(QVariantList checks READ checks NOTIFY changed)
    // The checks whose detail is shown in full.
    Q_PROPERTY(QStringList expandedChecks READ expandedChecks NOTIFY expandedChecksChanged)

    // Homebrew widget.
    Q_PROPERTY(QString homebrewDetail READ homebrewDetail NOTIFY changed)
    Q_PROPERTY(QString homebrewStatusText READ homebrewStatusText NOTIFY changed)
    Q_PROPERTY(QColor homebrewStatusColor READ homebrewStatusColor NOTIFY changed)
    Q_PROPERTY(WidgetAction homebrewAction READ homebrewAction NOTIFY changed)
    Q_PROPERTY(bool homebrewButtonEnabled READ homebrewButtonEnabled NOTIFY changed)

    // Collection widget.
    // When the catalogue was synced, from now: it ages while the page shows.
    Q_PROPERTY(QString collectionDetail READ collectionDetail NOTIFY collectionDetailChanged)
    Q_PROPERTY(QString collectionStatusText READ collectionStatusText NOTIFY changed)
    Q_PROPERTY(QColor collectionStatusColor READ collectionStatusColor NOTIFY changed)
    Q_PROPERTY(WidgetAction collectionAction READ collectionAction NOTIFY changed)
public:
    enum WidgetAction { Button, Working, Done, UpToDate };
    Q_ENUM(WidgetAction)

    explicit MaintenancePageModel(QObject* parent = nullptr);

    MaintenanceViewModel* viewModel() const { return viewModel_; }
    void setViewModel(MaintenanceViewModel* viewModel);

    QString healthSummaryText() const;
    bool doctorRunning() const;
    QString runButtonTitle() const;
    bool showsReviewPill() const;
    QString reviewPillTitle() const;
    bool showsCheckList() const;
    QVariantList checks() const;
    const QStringList& expandedChecks() const { return expandedChecks_; }

    QString homebrewDetail() const;
    QString homebrewStatusText() const { return homebrewStatus().text; }
    QColor homebrewStatusColor() const;
    WidgetAction homebrewAction() const;
    bool homebrewButtonEnabled() const;

    QString collectionDetail() const;
    QString collectionStatusText() const { return collectionStatus().text; }
    QColor collectionStatusColor() const;
    WidgetAction collectionAction() const;

    // The page came into view: measure the disk and look at the releases
    // (within the hour the cached answers are used).
    Q_INVOKABLE void shown();
    Q_INVOKABLE void runHealthChecks();
    Q_INVOKABLE void toggleAdvisories();
    Q_INVOKABLE void toggleCheck(const QString& id);
    Q_INVOKABLE void updateHomebrew();
    Q_INVOKABLE void syncCollection();

Q_SIGNALS:
    void viewModelChanged();
    void changed();
    void collectionDetailChanged();
    void expandedChecksChanged();

private:
    MaintenanceStatusLine homebrewStatus() const;
    MaintenanceStatusLine collectionStatus() const;
    qint64 installedCaskCount() const;

    void followSyncDate();

    QPointer<MaintenanceViewModel> viewModel_;
    QStringList expandedChecks_;
    RelativeDateRefresh syncDateRefresh_;
};

} // namespace tarnova
