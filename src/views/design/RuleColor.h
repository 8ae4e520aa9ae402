#pragma once

#include <QColor>

namespace tarnova {

// A rule (a separator line) on `ground`: `ink` laid over the ground only as
// strongly as it takes for the rule to stand out at 3:1, the least a
// non-text element needs to be seen.
QColor visibleRuleColor(const QColor& ground, const QColor& ink);

} // namespace tarnova
