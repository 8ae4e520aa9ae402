#include "RuleColor.h"

#include <algorithm>
#include <cmath>

namespace tarnova {
namespace {

qreal relativeLuminance(const QColor& color)
{
    const auto channel = [](qreal value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor blend(const QColor& ground, const QColor& ink, qreal amount)
{
    const QColor a = ground.toRgb();
    const QColor b = ink.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * amount, a.greenF() + (b.greenF() - a.greenF()) * amount,
                            a.blueF() + (b.blueF() - a.blueF()) * amount);
}

} // namespace

qreal contrastRatio(const QColor& first, const QColor& second)
{
    const qreal a = relativeLuminance(first);
    const qreal b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor visibleRuleColor(const QColor& ground, const QColor& ink)
{
    // A little above 3:1, so that rounding to 8-bit channels keeps it there.
    constexpr qreal wanted = 3.1;
    for (int step = 1; step < 20; ++step) {
        const QColor rule = blend(ground, ink, step / 20.0);
        if (contrastRatio(rule, ground) >= wanted)
            return rule;
    }
    return ink.toRgb();
}

} // namespace tarnova
