/*
 * Keeps the date on which each cask token joined the catalogue and answers which tokens are
 * recent. Two coroutines, one for the built-in copy and one for the remote copy, parse the same
 * JSON into AddedDatesData and hand it to apply, which keeps it only if its stamp is newer, so the
 * order in which they finish does not matter. Each write raises a revision, which is part of the
 * key under which recentTokens remembers its answer.
 */
#include "RecentlyAddedService.h"

#include "catalog/CategoryService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tarnova {

// The makers' document "added_dates.json".
struct AddedDatesData {
    qint64 version = 0;
    QString generatedDate;
    AddedDates tokenAddedDates;

    // Keys as written; all three are required and typed.
    static std::optional<AddedDatesData> fromJson(const QByteArray& json)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        const std::optional<qint64> version = detail::readWholeInteger(object.value(QLatin1String("version")));
        const QJsonValue generatedDate = object.value(QLatin1String("generatedDate"));
        const QJsonValue dates = object.value(QLatin1String("tokenAddedDates"));
        if (!version || !generatedDate.isString() || !dates.isObject())
            return std::nullopt;

        AddedDatesData data;
        data.version = *version;
        data.generatedDate = generatedDate.toString();
        const QJsonObject datesObject = dates.toObject();
        data.tokenAddedDates.reserve(datesObject.size());
        // One date that is not a string refuses the whole document, so a partly read table never
        // replaces the held one. An empty table is accepted, and the text of the dates is not
        // checked here.
        for (auto it = datesObject.begin(); it != datesObject.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            data.tokenAddedDates.insert(it.key(), it.value().toString());
        }
        return data;
    }
};

const QString RecentlyAddedService::bundledAddedDatesPath = QStringLiteral(":/tarnova/metadata/added_dates.json");

RecentlyAddedService::RecentlyAddedService(QObject* parent) : RecentlyAddedService(Dependencies{}, parent) {}

RecentlyAddedService::RecentlyAddedService(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    detail::registerMetadataResources();
    if (dependencies_.bundledPath.isEmpty())
        dependencies_.bundledPath = bundledAddedDatesPath;
    // Filled in once here, so cutoffDay can call the clock and use the time zone without checking
    // them.
    if (!dependencies_.now)
        dependencies_.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!dependencies_.timeZone.isValid())
        dependencies_.timeZone = QTimeZone::systemTimeZone();
}

RecentlyAddedService::~RecentlyAddedService() = default;

QCoro::Task<> RecentlyAddedService::loadBundledAddedDates()
{
    // The service may be destroyed while the coroutine is suspended; the pointer is then null and
    // the result is dropped without touching any member.
    QPointer<RecentlyAddedService> self(this);
    // Only named objects are awaited: this compiler may destroy temporaries of
    // an awaiting expression twice.
    QFuture<std::optional<AddedDatesData>> reading =
        QtConcurrent::run(&detail::readMetadataFile<AddedDatesData>, dependencies_.bundledPath);
    std::optional<AddedDatesData> data = co_await reading;
    if (self && data)
        apply(*data);
}

QCoro::Task<> RecentlyAddedService::refreshFromRemote()
{
    QPointer<RecentlyAddedService> self(this);
    const QUrl base = dependencies_.releaseAssetBaseURL.isEmpty() ? releaseAssetBaseURL()
                                                                   : QUrl(dependencies_.releaseAssetBaseURL);
    QCoro::Task<std::optional<AddedDatesData>> fetch =
        fetchRemoteMetadata<AddedDatesData>(QStringLiteral("added_dates.json"), base, dependencies_.network);
    std::optional<AddedDatesData> data = co_await fetch;
    if (self && data)
        apply(*data);
}

void RecentlyAddedService::apply(const AddedDatesData& data)
{
    if (data.version != 1)
        return;
    // The stamps are compared as text. At first the held one is empty, so any stamp with text in
    // it passes; an equal or empty one is refused, and loading the same copy again emits nothing.
    if (compareCodePoints(data.generatedDate, generatedDate_) <= 0)
        return;
    // Every write of the dates is a new revision, even of equal dates, so the
    // memo of recent tokens is computed again.
    const bool datesDiffer = addedDates_ != data.tokenAddedDates;
    addedDates_ = data.tokenAddedDates;
    // Raised before the first signal, so a slot that calls recentTokens already gets an answer
    // from the new dates.
    ++catalogStateRevision_;
    if (datesDiffer)
        emit addedDatesChanged();
    emit catalogStateRevisionChanged();
    if (generatedDate_ != data.generatedDate) {
        generatedDate_ = data.generatedDate;
        emit generatedDateChanged();
    }
}

QString RecentlyAddedService::cutoffDay(qint64 days) const
{
    // Go back in local calendar days (keeping the local time of day), then
    // name the day of that moment in UTC.
    const QDateTime now = dependencies_.now();
    // With a zone two hours ahead of UTC, 2024-04-09 01:00 local less 7 days is 2024-04-02 01:00
    // local, which is 23:00 UTC the day before: the cutoff is "2024-04-01".
    QDateTime cutoffMoment = now.toTimeZone(dependencies_.timeZone).addDays(-days);
    // A day count that leads outside the range of QDateTime makes today the cutoff.
    if (!cutoffMoment.isValid())
        cutoffMoment = now;
    return cutoffMoment.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool RecentlyAddedService::generatedWithin(qint64 days) const
{
    // The stamp starts with its calendar day, so as text it sorts at or
    // after the cutoff exactly when that day does.
    return !generatedDate_.isEmpty() && compareCodePoints(generatedDate_, cutoffDay(days)) >= 0;
}

QSet<QString> RecentlyAddedService::recentTokens(qint64 days)
{
    const QString cutoff = cutoffDay(days);
    // Keyed by the cutoff day and not by `days`, so the answer is computed anew once the day
    // changes, even if the dates stay the same.
    const QString key = QString::number(catalogStateRevision_) + QLatin1Char('|') + cutoff;
    return recentTokensCache_.value(key, [&] {
        QSet<QString> tokens;
        for (auto it = addedDates_.cbegin(); it != addedDates_.cend(); ++it) {
            // A token dated on the cutoff day itself counts as recent; one with an empty date
            // sorts before every cutoff and is left out.
            if (compareCodePoints(it.value(), cutoff) >= 0)
                tokens.insert(it.key());
        }
        return tokens;
    });
}

} // namespace tarnova
