#pragma once

#include <QColor>

namespace tarnova {

// The contrast ratio of two opaque colours, as the accessibility guidelines
// measure it (1 to 21).
qreal contrastRatio(const QColor& first, const QColor& second);

// A rule (a separator line) on `ground`: `ink` laid over the ground only as
// strongly as it takes for the rule to stand out at 3:1, the least a
// non-text element needs to be seen.
QColor visibleRuleColor(const QColor& ground, const QColor& ink);

} // namespace tarnova
