#include "MaintenanceTexts.h"

#include "catalog_model/CatalogTextFormats.h"
#include "support/Localizable.h"

#include <unicode/reldatefmt.h>

#include <algorithm>
#include <cstdlib>

namespace tarnova {

namespace {

// Whole calendar months from `from` to `to` (negative when `to` is earlier).
qint64 wholeMonthsBetween(const QDateTime& from, const QDateTime& to)
{
    const bool forward = from <= to;
    const QDateTime& earlier = forward ? from : to;
    const QDateTime& later = forward ? to : from;
    qint64 months = (later.date().year() - earlier.date().year()) * 12
        + (later.date().month() - earlier.date().month());
    if (months > 0 && earlier.addMonths(static_cast<int>(months)) > later)
        --months;
    return forward ? months : -months;
}

constexpr qint64 minute = 60;
constexpr qint64 hour = 3600;
constexpr qint64 day = 24 * hour;
constexpr qint64 week = 7 * day;

} // namespace

QString diskByteCountText(qint64 bytes)
{
    if (bytes == 0)
        return localized(QStringLiteral("%lld bytes"), {qint64(0)});
    return fileByteCountText(bytes);
}

QString diskAmountText(qint64 bytes)
{
    if (bytes == unmeasuredDiskBytes)
        return localized(QStringLiteral("maintenance.disk.unmeasured"));
    return diskByteCountText(bytes);
}

QString relativeDateText(const QDateTime& moment, const QDateTime& now, const QLocale& locale)
{
    const QDateTime from = now.toLocalTime();
    const QDateTime to = moment.toLocalTime();
    const qint64 seconds = from.secsTo(to);
    const qint64 magnitude = std::llabs(seconds);

    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    qint64 offset = seconds;
    if (magnitude >= day) {
        const qint64 months = wholeMonthsBetween(from, to);
        const qint64 days = seconds / day;
        if (months == 0) {
            unit = std::llabs(days) < 7 ? UDAT_REL_UNIT_DAY : UDAT_REL_UNIT_WEEK;
            offset = unit == UDAT_REL_UNIT_DAY ? days : days / 7;
        } else if (std::llabs(months) < 12) {
            unit = UDAT_REL_UNIT_MONTH;
            offset = months;
        } else {
            unit = UDAT_REL_UNIT_YEAR;
            offset = months / 12;
        }
    } else if (magnitude >= hour) {
        unit = UDAT_REL_UNIT_HOUR;
        offset = seconds / hour;
    } else if (magnitude >= minute) {
        unit = UDAT_REL_UNIT_MINUTE;
        offset = seconds / minute;
    }

    UErrorCode status = U_ZERO_ERROR;
    // The "C" locale has no words of its own (nor plural rules: "1 minutes
    // ago"); the table is English then, so are these.
    const QByteArray name = locale.language() == QLocale::C ? QByteArray("en") : locale.name().toUtf8();
    const icu::Locale icuLocale(name.constData());
    icu::RelativeDateTimeFormatter formatter(icuLocale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                             status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        formatter.format(static_cast<double>(offset), unit, text, status);
    if (U_FAILURE(status))
        return locale.toString(to, QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QDateTime relativeDateTextChangesAt(const QDateTime& moment, const QDateTime& now)
{
    // As relativeDateText counts: whole seconds between the two, then whole
    // units of the largest that fits, or calendar months past a day.
    const qint64 apart = now.msecsTo(moment);
    const qint64 seconds = std::llabs(apart) / 1000;
    const QDateTime from = now.toLocalTime();
    const QDateTime to = moment.toLocalTime();
    const qint64 months = seconds >= day ? std::llabs(wholeMonthsBetween(from, to)) : 0;
    const qint64 unit = seconds < minute ? 1 : seconds < hour ? minute : seconds < day ? hour
                                                                     : seconds < week ? day : week;
    if (apart > 0 && seconds > 0) {
        // Ahead: the count drops as soon as less than its whole units remain.
        if (months > 0)
            return now.addSecs(day).toUTC();
        return moment.addMSecs(-((seconds / unit) * unit * 1000 - 1)).toUTC();
    }
    // Gone (or under a second ahead, which reads "now" until a second has
    // passed): the count grows when the next whole unit has passed.
    if (months >= 12)
        return to.addMonths(static_cast<int>((months / 12 + 1) * 12)).toUTC();
    if (months > 0)
        return to.addMonths(static_cast<int>(months + 1)).toUTC();
    const QDateTime nextUnit = moment.addMSecs((seconds / unit + 1) * unit * 1000).toUTC();
    if (seconds < day)
        return nextUnit;
    return std::min(nextUnit, to.addMonths(1).toUTC());
}

} // namespace tarnova
