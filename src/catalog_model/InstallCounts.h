#pragma once

#include "catalog/CaskAnalytics.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringView>

namespace tarnova {

// Cask token to its install count in one period.
using InstallCounts = QHash<QString, qint64>;
// The counts of every period fetched so far.
using AnalyticsByPeriod = QMap<AnalyticsPeriod, InstallCounts>;

// A count as the API writes it ("12,345"): without its commas, an optional
// sign and decimal digits within 64 bits; anything else reads as 0.
qint64 installCountFromText(QStringView text);

// The counts of a response by token; a token listed twice keeps its larger count.
InstallCounts installCountsByToken(const CaskAnalyticsResponse& response);

} // namespace tarnova
