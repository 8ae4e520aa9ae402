#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tarnova {

// Output is bounded and cut in user-perceived characters (extended grapheme
// clusters), never inside one.

// The last `count` user-perceived characters of `text`.
QString lastGraphemeClusters(const QString& text, qsizetype count);

// How many user-perceived characters `text` holds.
qsizetype graphemeClusterCount(const QString& text);

// The position `count` user-perceived characters before `position` (a
// cluster boundary); nothing when fewer precede it.
std::optional<qsizetype> graphemeClustersBefore(const QString& text, qsizetype position, qsizetype count);

} // namespace tarnova
