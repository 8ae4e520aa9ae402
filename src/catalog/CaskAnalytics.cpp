/*
 * Maps each analytics period to its code and its localised title, and codes back to periods. The
 * way back compares with rawValue's own output, so one table serves both directions.
 */
#include "CaskAnalytics.h"

#include "support/Localizable.h"

namespace tarnova {

QString rawValue(AnalyticsPeriod period)
{
    switch (period) {
    case AnalyticsPeriod::days30:
        return QStringLiteral("30d");
    case AnalyticsPeriod::days90:
        return QStringLiteral("90d");
    case AnalyticsPeriod::days365:
        return QStringLiteral("365d");
    }
    return {};
}

// The match is exact: "30d" gives days30, while "30" or "30D" gives nullopt.
std::optional<AnalyticsPeriod> analyticsPeriodFromRaw(QStringView raw)
{
    for (AnalyticsPeriod period : allAnalyticsPeriods)
        if (raw == rawValue(period))
            return period;
    return std::nullopt;
}

QString title(AnalyticsPeriod period)
{
    switch (period) {
    case AnalyticsPeriod::days30:
        return localized(QStringLiteral("30 Days"));
    case AnalyticsPeriod::days90:
        return localized(QStringLiteral("90 Days"));
    case AnalyticsPeriod::days365:
        return localized(QStringLiteral("Year"));
    }
    return {};
}

} // namespace tarnova
