/*
 * Turns the view model's ignored and adoptable casks into rows for QML, and the dates of the
 * ignored ones into texts that age. The lists are built anew on each read; nothing is cached here.
 * restore and ignore only write to the local Homebrew service, and the change comes back through
 * the signals connected in setViewModel. ignoredAppsChanged is the hub: it hands the current dates
 * to the refresh timer object and then announces new texts.
 */
#include "AdoptIgnoreModel.h"

#include "maintenance/MaintenanceTexts.h"

#include "operations/LocalHomebrewService.h"
#include "support/Localizable.h"

namespace tarnova {

QString adoptIgnoredWhenText(const QDateTime& ignoredAt, const QDateTime& now)
{
    return LocalizedStringResource::shelfSetupIgnoreIgnoredWhen(relativeDateText(ignoredAt, now)).toString();
}

// The refresh gets a lambda that reads clock_ at each call, not a copy of the clock, so a clock
// set later counts for it too.
AdoptIgnoreModel::AdoptIgnoreModel(QObject* parent)
    : QObject(parent), clock_([] { return QDateTime::currentDateTimeUtc(); }),
      ignoredDateRefresh_([this] { return clock_(); }, this)
{
    // Direct connections run in the order they were made, so the refresh has the new dates before
    // readers of ignoredWhen are told to read again.
    connect(this, &AdoptIgnoreModel::ignoredAppsChanged, this, &AdoptIgnoreModel::followIgnoredDates);
    connect(this, &AdoptIgnoreModel::ignoredAppsChanged, this, &AdoptIgnoreModel::ignoredWhenChanged);
    connect(&ignoredDateRefresh_, &RelativeDateRefresh::aged, this, &AdoptIgnoreModel::ignoredWhenChanged);
}

void AdoptIgnoreModel::setClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
    // The refresh was set up by the old clock's time, so it is given the same dates again.
    followIgnoredDates();
    Q_EMIT ignoredWhenChanged();
}

QMap<QString, QDateTime> AdoptIgnoreModel::ignoredDates() const
{
    QMap<QString, QDateTime> dates;
    if (!viewModel_)
        return dates;
    const AdoptIgnoredDates& stored = viewModel_->localHomebrew().adoptIgnoredDates();
    // Goes by the ignored casks, not the stored dates: a cask without a date gets no entry, and a
    // date whose cask is not in the list is left out.
    for (const Cask& cask : viewModel_->adoptIgnoredCasks())
        if (const auto date = stored.constFind(cask.token); date != stored.cend())
            dates.insert(cask.token, *date);
    return dates;
}

void AdoptIgnoreModel::followIgnoredDates()
{
    // Without a view model this passes an empty list, which leaves no old dates being followed.
    ignoredDateRefresh_.setMoments(ignoredDates().values());
}

AdoptIgnoreModel::~AdoptIgnoreModel() = default;

void AdoptIgnoreModel::setViewModel(CaskCatalogViewModel* viewModel)
{
    if (viewModel_ == viewModel)
        return;
    // Covers the old view model and its Homebrew service alike; a connection left behind would go
    // on announcing changes of a model no longer shown.
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    viewModel_ = viewModel;
    if (viewModel_) {
        // The ignore list follows the dates too: a cask ignored again moves up.
        connections_ = {connect(viewModel_, &CaskCatalogViewModel::adoptIgnoredCasksChanged, this,
                                &AdoptIgnoreModel::ignoredAppsChanged),
                        connect(&viewModel_->localHomebrew(), &LocalHomebrewService::adoptIgnoredDatesChanged, this,
                                &AdoptIgnoreModel::ignoredAppsChanged),
                        connect(viewModel_, &CaskCatalogViewModel::librarySnapshotChanged, this,
                                &AdoptIgnoreModel::adoptableAppsChanged)};
    }
    Q_EMIT viewModelChanged();
    // Also brings the dates and ignoredWhenChanged up to date, through the constructor's
    // connections, so neither is called for here.
    Q_EMIT ignoredAppsChanged();
    Q_EMIT adoptableAppsChanged();
}

QVariantList AdoptIgnoreModel::ignoredApps() const
{
    QVariantList rows;
    if (!viewModel_)
        return rows;
    for (const Cask& cask : viewModel_->adoptIgnoredCasks()) {
        rows.append(QVariantMap{
            {QStringLiteral("token"), cask.token},
            {QStringLiteral("name"), cask.displayName()},
            {QStringLiteral("cask"), QVariant::fromValue(cask)},
            // The Restore button's name for screen readers: it names the app.
            {QStringLiteral("buttonAccessibleName"),
             localized(QStringLiteral("shelfSetup.ignore.restore.accessibility"), {cask.displayName()})},
        });
    }
    return rows;
}

QVariantMap AdoptIgnoreModel::ignoredWhen() const
{
    QVariantMap texts;
    // Read once, so that all texts are measured from the same moment even if the day turns
    // meanwhile.
    const QDateTime now = clock_();
    const QMap<QString, QDateTime> dates = ignoredDates();
    for (auto date = dates.cbegin(); date != dates.cend(); ++date)
        texts.insert(date.key(), adoptIgnoredWhenText(date.value(), now));
    return texts;
}

QVariantList AdoptIgnoreModel::adoptableApps() const
{
    QVariantList rows;
    if (!viewModel_)
        return rows;
    // Comes from the library snapshot, which is why librarySnapshotChanged announces this list.
    for (const Cask& cask : viewModel_->librarySnapshot().adoptableCasks) {
        rows.append(QVariantMap{
            {QStringLiteral("token"), cask.token},
            {QStringLiteral("name"), cask.displayName()},
            {QStringLiteral("cask"), QVariant::fromValue(cask)},
            // The Ignore button's name for screen readers: it names the app.
            {QStringLiteral("buttonAccessibleName"),
             localized(QStringLiteral("shelfSetup.ignore.ignore.accessibility"), {cask.displayName()})},
        });
    }
    return rows;
}

void AdoptIgnoreModel::restore(const QString& token)
{
    // No signal is emitted here: the rows change once the service or the view model reports it.
    if (viewModel_)
        viewModel_->localHomebrew().setAdoptIgnored(token, false);
}

void AdoptIgnoreModel::ignore(const QString& token)
{
    if (viewModel_)
        viewModel_->localHomebrew().setAdoptIgnored(token, true);
}

} // namespace tarnova
