/*
 * Finds a separator colour by mixing ink into the ground in steps of 5% until the contrast
 * suffices.
 */
#include "RuleColor.h"

#include "DesignTokens.h"

namespace tarnova {
namespace {

QColor blend(const QColor& ground, const QColor& ink, qreal amount)
{
    const QColor a = ground.toRgb();
    const QColor b = ink.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * amount, a.greenF() + (b.greenF() - a.greenF()) * amount,
                            a.blueF() + (b.blueF() - a.blueF()) * amount);
}

} // namespace

QColor visibleRuleColor(const QColor& ground, const QColor& ink)
{
    // A little above 3:1, so that rounding to 8-bit channels keeps it there.
    constexpr qreal wanted = 3.1;
    // Step 5 mixes in 25%: black on white gives channels of 0.75. When even 95% falls short, the
    // ink itself is used.
    for (int step = 1; step < 20; ++step) {
        const QColor rule = blend(ground, ink, step / 20.0);
        if (contrastRatio(rule, ground) >= wanted)
            return rule;
    }
    return ink.toRgb();
}

} // namespace tarnova
