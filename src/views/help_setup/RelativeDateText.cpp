/*
 * Turns the distance between two moments into a localised phrase with ICU's relative date
 * formatter. The difference is split into calendar units, and the first that is not zero goes to
 * ICU with a sign telling past from future. A failure to open the formatter or to format gives an
 * empty string.
 */
#include "RelativeDateText.h"

#include <unicode/ureldatefmt.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>

namespace tarnova {
namespace {

struct FormatterCloser {
    void operator()(URelativeDateTimeFormatter* formatter) const { ureldatefmt_close(formatter); }
};

struct Amount {
    URelativeDateTimeUnit unit;
    qint64 value;
};

// The largest unit of the difference as a calendar counts it: whole months
// first (so that a month is the calendar's, not 30 days), then the rest in
// weeks, days, hours, minutes and seconds.
Amount largestUnit(const QDateTime& moment, const QDateTime& now)
{
    // Putting the earlier moment first keeps the counts below from going negative; the direction
    // returns as the sign of the result.
    const bool past = moment < now;
    const QDateTime from = (past ? moment : now).toLocalTime();
    const QDateTime to = (past ? now : moment).toLocalTime();
    qint64 months = qint64(to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    // A month not yet complete does not count: 20 January to 10 March is 2 by month numbers, but
    // 20 March lies past the end, so 1 remains.
    if (months > 0 && from.addMonths(int(months)) > to)
        --months;
    const qint64 seconds = from.addMonths(int(months)).secsTo(to);
    const std::array<Amount, 7> amounts{{{UDAT_REL_UNIT_YEAR, months / 12},
                                         {UDAT_REL_UNIT_MONTH, months % 12},
                                         {UDAT_REL_UNIT_WEEK, seconds / (7 * 86400)},
                                         {UDAT_REL_UNIT_DAY, seconds % (7 * 86400) / 86400},
                                         {UDAT_REL_UNIT_HOUR, seconds % 86400 / 3600},
                                         {UDAT_REL_UNIT_MINUTE, seconds % 3600 / 60},
                                         {UDAT_REL_UNIT_SECOND, seconds % 60}}};
    // The order decides: a past gap of 10 days holds 1 week and 3 days, and gives -1 week. A day
    // is 86400 seconds here, so 23 hours ago stays in hours even across midnight.
    for (const Amount& amount : amounts) {
        if (amount.value != 0)
            return {amount.unit, past ? -amount.value : amount.value};
    }
    return {UDAT_REL_UNIT_SECOND, 0};
}

} // namespace

QString relativeDateText(const QDateTime& moment, const QDateTime& now, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<URelativeDateTimeFormatter, FormatterCloser> formatter(
        ureldatefmt_open(locale.name().toUtf8().constData(), nullptr, UDAT_STYLE_LONG,
                         UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE, &status));
    if (U_FAILURE(status))
        return {};
    const Amount amount = largestUnit(moment, now);
    std::array<UChar, 128> buffer{};
    const int32_t length = ureldatefmt_format(formatter.get(), double(amount.value), amount.unit, buffer.data(),
                                              int32_t(buffer.size()), &status);
    if (U_FAILURE(status))
        return {};
    // A text that exactly fills the buffer has no terminating zero, so the length must be given; a
    // longer one has already failed above.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

} // namespace tarnova
