/*
 * Reads an analytics response into a lookup from token to count. Each item's count text goes
 * through the parser, and the result is merged into the hash under the item's token.
 */
#include "InstallCounts.h"

#include <limits>

namespace tarnova {

qint64 installCountFromText(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    // Skips the thousands separators wherever they stand, as removing them first would.
    const auto skipCommas = [&] {
        while (i < text.size() && text[i] == u',')
            ++i;
    };
    skipCommas();
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated as a negative number, whose range holds the minimum too.
    qint64 value = 0;
    bool digits = false;
    for (skipCommas(); i < text.size(); ++i, skipCommas()) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c - u'0';
        // Tested before multiplying, so the product can't overflow: at -922337203685477580 a
        // further digit 8 still fits and gives the minimum, while 9 returns 0.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return 0;
        value = value * 10 - digit;
        digits = true;
    }
    if (!digits)
        return 0;
    if (negative)
        return value;
    // The minimum has no positive counterpart in 64 bits, so without a minus sign it is out of
    // range.
    return value == std::numeric_limits<qint64>::min() ? 0 : -value;
}

InstallCounts installCountsByToken(const CaskAnalyticsResponse& response)
{
    InstallCounts counts;
    counts.reserve(response.items.size());
    for (const CaskAnalyticsItem& item : response.items) {
        const qint64 count = installCountFromText(item.count);
        auto found = counts.find(item.cask);
        if (found == counts.end())
            counts.insert(item.cask, count);
        else if (count > *found)
            *found = count;
    }
    return counts;
}

} // namespace tarnova
