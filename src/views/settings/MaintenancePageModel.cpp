/*
 * Derives the maintenance page's texts, colours and button states from a MaintenanceViewModel on
 * each read, with the help of the free functions of the page rules. One signal, changed, announces
 * nearly all of them, so a single input that moves makes the page read them all again. The sync
 * date is apart: its ageing is announced through collectionDetailChanged alone. setViewModel
 * connects the inputs, and without a model the getters fall back to defaults. The page's own state
 * is the list of open check details.
 */
#include "MaintenancePageModel.h"

#include "catalog_model/CaskCatalogViewModel.h"
#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"
#include "views/design/Appearance.h"

#include <QVariantMap>

namespace tarnova {

namespace {

using TaskState = MaintenanceViewModel::TaskState;

// The switch has no default, so a compiler can warn when an action is added without a case; the
// return after it serves values outside the enumeration.
MaintenancePageModel::WidgetAction widgetAction(MaintenanceWidgetAction action)
{
    switch (action) {
    case MaintenanceWidgetAction::button:
        return MaintenancePageModel::Button;
    case MaintenanceWidgetAction::working:
        return MaintenancePageModel::Working;
    case MaintenanceWidgetAction::done:
        return MaintenancePageModel::Done;
    case MaintenanceWidgetAction::upToDate:
        return MaintenancePageModel::UpToDate;
    }
    return MaintenancePageModel::Button;
}

} // namespace

// The refresher's clock reads viewModel_, which is declared before it and so already constructed.
// Using the model's now() keeps the ageing on the same clock as the text in collectionDetail.
MaintenancePageModel::MaintenancePageModel(QObject* parent)
    : QObject(parent),
      syncDateRefresh_([this] { return viewModel_ ? viewModel_->now() : QDateTime::currentDateTimeUtc(); }, this)
{
    // Colours are looked up in Appearance when read, so a switch between light and dark must make
    // the page read them again.
    connect(&Appearance::shared(), &Appearance::isDarkChanged, this, &MaintenancePageModel::changed);
    // collectionDetail has a notify signal of its own, so changed is passed on to it; otherwise
    // the text would miss a new sync or a new model.
    connect(this, &MaintenancePageModel::changed, this, &MaintenancePageModel::collectionDetailChanged);
    // Only the date's text: the rest of the page stays as it is.
    connect(&syncDateRefresh_, &RelativeDateRefresh::aged, this, &MaintenancePageModel::collectionDetailChanged);
}

void MaintenancePageModel::followSyncDate()
{
    // Without a model or a first sync the list is empty, and no date is left to age.
    const OptionalDateTime synced = viewModel_ ? viewModel_->catalog().lastSyncedAt() : std::nullopt;
    syncDateRefresh_.setMoments(synced ? QList<QDateTime>{*synced} : QList<QDateTime>{});
}

void MaintenancePageModel::setViewModel(MaintenanceViewModel* viewModel)
{
    // Connecting the same model a second time would deliver each of its signals twice.
    if (viewModel_ == viewModel)
        return;
    // The inputs live in five objects, and each is disconnected while viewModel_ still leads to
    // it. A connection left behind would keep refreshing the page for a model it no longer shows.
    // The constructor's connections have other senders and stay.
    if (viewModel_) {
        disconnect(viewModel_, nullptr, this, nullptr);
        disconnect(&viewModel_->catalog(), nullptr, this, nullptr);
        disconnect(&viewModel_->catalog().categoryService(), nullptr, this, nullptr);
        disconnect(&viewModel_->localHomebrew(), nullptr, this, nullptr);
        disconnect(viewModel_->localHomebrew().operationStore(), nullptr, this, nullptr);
    }
    viewModel_ = viewModel;
    if (viewModel_) {
        // The loop works because these signals share one pointer type; a signal with parameters
        // would need its own connect call.
        for (auto signal :
             {&MaintenanceViewModel::checksChanged, &MaintenanceViewModel::doctorRunningChanged,
              &MaintenanceViewModel::advisoriesExpandedChanged, &MaintenanceViewModel::healthSummaryTextChanged,
              &MaintenanceViewModel::homebrewStateChanged, &MaintenanceViewModel::homebrewFailedChanged,
              &MaintenanceViewModel::syncStateChanged, &MaintenanceViewModel::brewFreshnessChanged,
              &MaintenanceViewModel::collectionFreshnessChanged, &MaintenanceViewModel::homebrewPrefixPathChanged,
              &MaintenanceViewModel::shownBrewVersionChanged, &MaintenanceViewModel::managedCaskCountChanged})
            connect(viewModel_, signal, this, &MaintenancePageModel::changed);
        CaskCatalogViewModel& catalog = viewModel_->catalog();
        connect(&catalog, &CaskCatalogViewModel::lastSyncedAtChanged, this, &MaintenancePageModel::changed);
        // A new sync date also has to reach the refresher, or it would go on following the old
        // moment.
        connect(&catalog, &CaskCatalogViewModel::lastSyncedAtChanged, this, &MaintenancePageModel::followSyncDate);
        connect(&catalog.categoryService(), &CategoryService::releaseTagChanged, this, &MaintenancePageModel::changed);
        LocalHomebrewService& local = viewModel_->localHomebrew();
        connect(&local, &LocalHomebrewService::brewVersionChanged, this, &MaintenancePageModel::changed);
        // homebrewButtonEnabled takes active operations into account, so their start and end must
        // refresh the page as well.
        connect(local.operationStore(), &CaskOperationStore::hasActiveOperationsChanged, this,
                &MaintenancePageModel::changed);
    }
    // Runs for a null model too, which clears the followed date; the signals after it then let the
    // page fall back to its defaults.
    followSyncDate();
    Q_EMIT viewModelChanged();
    Q_EMIT changed();
}

// --- Health card ---------------------------------------------------------------------

QString MaintenancePageModel::healthSummaryText() const
{
    return viewModel_ ? viewModel_->healthSummaryText() : QString();
}

bool MaintenancePageModel::doctorRunning() const
{
    return viewModel_ && viewModel_->doctorRunning();
}

QString MaintenancePageModel::runButtonTitle() const
{
    return localized(doctorRunning() ? QStringLiteral("maintenance.health.running")
                                     : QStringLiteral("maintenance.health.run"));
}

bool MaintenancePageModel::showsReviewPill() const
{
    // Hidden until there are checks to review, and again while a run is going on. showsCheckList
    // does not look at the run, so an open list can stay in view meanwhile.
    return viewModel_ && !viewModel_->checks().isEmpty() && !viewModel_->doctorRunning();
}

QString MaintenancePageModel::reviewPillTitle() const
{
    return localized(viewModel_ && viewModel_->advisoriesExpanded() ? QStringLiteral("maintenance.health.hide")
                                                                    : QStringLiteral("maintenance.health.review"));
}

bool MaintenancePageModel::showsCheckList() const
{
    return viewModel_ && viewModel_->advisoriesExpanded() && !viewModel_->checks().isEmpty();
}

QVariantList MaintenancePageModel::checks() const
{
    QVariantList list;
    if (!viewModel_)
        return list;
    // Each status other than pass gives passed = false, so the page tells just two outcomes apart.
    // needsToggle follows from the detail text alone, not from whether the detail is open.
    for (const HealthCheck& check : viewModel_->checks()) {
        list.append(QVariantMap{{QStringLiteral("id"), check.id},
                                {QStringLiteral("passed"), check.status == HealthCheck::Status::pass},
                                {QStringLiteral("label"), check.label},
                                {QStringLiteral("detail"), check.detail},
                                {QStringLiteral("needsToggle"), checkDetailNeedsToggle(check.detail)}});
    }
    return list;
}

// --- Widgets -----------------------------------------------------------------------------

QString MaintenancePageModel::homebrewDetail() const
{
    if (!viewModel_)
        return {};
    return homebrewWidgetDetail(viewModel_->shownBrewVersion(), viewModel_->homebrewPrefixPath(),
                                viewModel_->checkingBrew());
}

MaintenanceStatusLine MaintenancePageModel::homebrewStatus() const
{
    if (!viewModel_)
        return {};
    return homebrewStatusLine(viewModel_->homebrewFailed(), viewModel_->brewFreshness());
}

QColor MaintenancePageModel::homebrewStatusColor() const
{
    // Without a model this is the colour of a default-made status line.
    return Appearance::shared().color(homebrewStatus().color);
}

MaintenancePageModel::WidgetAction MaintenancePageModel::homebrewAction() const
{
    if (!viewModel_)
        return Button;
    return widgetAction(homebrewWidgetAction(viewModel_->homebrewState(), viewModel_->brewFreshness()));
}

bool MaintenancePageModel::homebrewButtonEnabled() const
{
    return viewModel_
        && homebrewUpdateEnabled(viewModel_->shownBrewVersion(),
                                 viewModel_->localHomebrew().operationStore()->hasActiveOperations());
}

qint64 MaintenancePageModel::installedCaskCount() const
{
    return viewModel_ ? viewModel_->managedCaskCount() : 0;
}

QString MaintenancePageModel::collectionDetail() const
{
    if (!viewModel_)
        return {};
    return collectionWidgetDetail(viewModel_->catalog().lastSyncedAt(), viewModel_->now());
}

MaintenanceStatusLine MaintenancePageModel::collectionStatus() const
{
    if (!viewModel_)
        return {};
    // The freshness, sync state, cask count and release tag each have a change signal connected in
    // setViewModel; a further input would need one too, or the status would go stale.
    return collectionStatusLine(viewModel_->collectionFreshness(), viewModel_->syncState(), installedCaskCount(),
                                viewModel_->catalog().categoryService().releaseTag());
}

QColor MaintenancePageModel::collectionStatusColor() const
{
    return Appearance::shared().color(collectionStatus().color);
}

MaintenancePageModel::WidgetAction MaintenancePageModel::collectionAction() const
{
    if (!viewModel_)
        return Button;
    return widgetAction(collectionWidgetAction(viewModel_->syncState(), viewModel_->collectionFreshness()));
}

// --- Calls -------------------------------------------------------------------------------
// Each starts the model's operation and leaves it to run to its end.

void MaintenancePageModel::shown()
{
    if (!viewModel_)
        return;
    viewModel_->scanDisk();
    viewModel_->refreshFreshness(false);
}

void MaintenancePageModel::runHealthChecks()
{
    if (viewModel_)
        viewModel_->runHealthChecks();
}

void MaintenancePageModel::toggleAdvisories()
{
    // The flag is kept in the view model, not here, so a newly made page model finds it as it was
    // left.
    if (viewModel_)
        viewModel_->setAdvisoriesExpanded(!viewModel_->advisoriesExpanded());
}

void MaintenancePageModel::toggleCheck(const QString& id)
{
    // removeOne tells whether the id was in the list. With "a" open, toggling "a" closes it, while
    // toggling "b" leaves both open. The id is not compared with the current checks.
    if (!expandedChecks_.removeOne(id))
        expandedChecks_.append(id);
    Q_EMIT expandedChecksChanged();
}

void MaintenancePageModel::updateHomebrew()
{
    // Asked again at the call, since an operation may have started after the page last read the
    // button's state.
    if (viewModel_ && homebrewButtonEnabled())
        viewModel_->updateHomebrew();
}

void MaintenancePageModel::syncCollection()
{
    if (viewModel_)
        viewModel_->syncCollection();
}

} // namespace tarnova
