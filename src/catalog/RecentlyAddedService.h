#pragma once

#include "support/BoundedMemoizedValues.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace tarnova {

// Cask token to the calendar date ("2024-04-09") it joined the catalogue.
using AddedDates = QHash<QString, QString>;

struct AddedDatesData;

// Knows when each cask joined the catalogue, from the makers' "added_dates.json",
// and answers which tokens joined within the last number of days.
class RecentlyAddedService : public QObject {
    Q_OBJECT
    Q_PROPERTY(tarnova::AddedDates addedDates READ addedDates NOTIFY addedDatesChanged)
    Q_PROPERTY(QString generatedDate READ generatedDate NOTIFY generatedDateChanged)
    Q_PROPERTY(qint64 catalogStateRevision READ catalogStateRevision NOTIFY catalogStateRevisionChanged)

public:
    using Clock = std::function<QDateTime()>;

    // Where the dates come from and how "today" is told.
    struct Dependencies {
        QString bundledPath;                       // the built-in copy
        QString releaseAssetBaseURL;               // empty: the settings
        QNetworkAccessManager* network = nullptr;  // none: a client per request
        Clock now;                                 // none: the system clock
        QTimeZone timeZone;                        // invalid: the system's
    };

    // The built-in copy among the program's resources.
    static const QString bundledAddedDatesPath;

    explicit RecentlyAddedService(QObject* parent = nullptr);
    explicit RecentlyAddedService(Dependencies dependencies, QObject* parent = nullptr);
    ~RecentlyAddedService() override;

    const AddedDates& addedDates() const { return addedDates_; }
    const QString& generatedDate() const { return generatedDate_; }
    qint64 catalogStateRevision() const { return catalogStateRevision_; }

    // Applies the built-in copy when it is newer than the held dates; never fails.
    QCoro::Task<> loadBundledAddedDates();
    // Applies the latest release's copy when it is newer; never fails.
    QCoro::Task<> refreshFromRemote();

    // The tokens added on or after the day `days` days before today.
    QSet<QString> recentTokens(qint64 days);
    // Whether the held list was generated on or after that day, so that a
    // cask missing from a list that covered the catalogue of its day joined
    // within those days.
    bool generatedWithin(qint64 days) const;

signals:
    void addedDatesChanged();
    void generatedDateChanged();
    void catalogStateRevisionChanged();

private:
    void apply(const AddedDatesData& data);
    // The calendar day `days` days before today, as "yyyy-MM-dd" in UTC.
    QString cutoffDay(qint64 days) const;

    Dependencies dependencies_;
    AddedDates addedDates_;
    QString generatedDate_;
    qint64 catalogStateRevision_ = 0;
    BoundedMemoizedValues<QString, QSet<QString>> recentTokensCache_{1};
};

} // namespace tarnova
