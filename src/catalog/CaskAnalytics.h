#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace tarnova {

// The periods of Homebrew's install counts. The raw value is the period's
// code in the API path and the value kept under the user default
// "analyticsPeriod".
enum class AnalyticsPeriod { days30, days90, days365 };

inline constexpr AnalyticsPeriod allAnalyticsPeriods[] = {AnalyticsPeriod::days30, AnalyticsPeriod::days90,
                                                          AnalyticsPeriod::days365};

QString rawValue(AnalyticsPeriod period);
std::optional<AnalyticsPeriod> analyticsPeriodFromRaw(QStringView raw);
// The period's display name ("30 Days", "90 Days", "Year").
QString title(AnalyticsPeriod period);

// One cask's install count; the count is text as the API writes it ("12,345").
struct CaskAnalyticsItem {
    QString cask;
    QString count;
    bool operator==(const CaskAnalyticsItem&) const = default;
};

// The install-count document of one period.
struct CaskAnalyticsResponse {
    QList<CaskAnalyticsItem> items;
    bool operator==(const CaskAnalyticsResponse&) const = default;
};

} // namespace tarnova
