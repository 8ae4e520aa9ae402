#pragma once

#include <QList>
#include <QString>
#include <compare>
#include <optional>

namespace tarnova {

// The numbers of a version text's leading run of digits and full stops
// ("2.0 (1234)" gives 2, 0). Nothing when the run is empty, has an empty
// piece ("1..2", ".5", "1.2."), or a piece that is not a 64-bit number of
// ASCII digits.
std::optional<QList<quint64>> parseVersionComponents(const QString& text);

// Orders two version texts by their numbers, missing places counting as 0
// ("1.2" equals "1.2.0"); nothing when either cannot be parsed.
std::optional<std::strong_ordering> compareVersions(const QString& first, const QString& second);

} // namespace tarnova
