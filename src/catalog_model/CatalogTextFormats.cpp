/*
 * Turns install counts, byte sizes and dates into display text. The three public functions don't
 * call one another. Counts and dates go through ICU and come back as QString, with a plain Qt
 * rendering when ICU reports a failure; sizes are worked out here by scaling the amount until its
 * rounded text fits a unit.
 */
#include "CatalogTextFormats.h"

#include "support/Localizable.h"

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace tarnova {

namespace {

QString toQString(const icu::UnicodeString& text)
{
    // Both sides store UTF-16 code units, so the buffer is copied by length and needs no
    // terminator.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicodeString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// printf's "%.Nf" in the POSIX locale, without trailing zeros of the fraction.
QString decimalText(double amount, int fractionDigits)
{
    char buffer[64];
    const std::to_chars_result written
        = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, fractionDigits);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // The check for a point matters: without it a whole "100" would be cut to "1". With a point,
    // "1.50" becomes "1.5", and "2.00" becomes first "2." and then "2".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString compactCountText(qint64 count)
{
    // Built once: the formatter is costly to make and safe to share.
    static const icu::number::LocalizedNumberFormatter formatter = icu::number::NumberFormatter::with()
                                                                        .notation(icu::number::Notation::compactShort())
                                                                        .locale(icu::Locale("en_US"));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatInt(count, status).toString(status);
    if (U_FAILURE(status))
        return QString::number(count);
    return toQString(text);
}

QString fileByteCountText(qint64 bytes)
{
    if (bytes == 0)
        return localized(QStringLiteral("Zero KB"));
    if (std::abs(bytes) < 1000)
        return localized(QStringLiteral("%lld bytes"), {bytes});
    // Whole kilobytes, one decimal for megabytes, two from gigabytes up; a
    // value that rounds up to 1,000 of its unit is shown in the next one.
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    static constexpr Unit units[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};
    double amount = double(bytes) / 1000;
    for (size_t i = 0;; ++i) {
        const Unit& unit = units[i];
        const QString text = decimalText(amount, unit.fractionDigits);
        // The rounded text is compared, not the amount: 999,600 bytes give 999.6, which reads
        // "1000" as KB, so the loop goes on and returns "1 MB". The last unit is accepted whatever
        // the amount, which keeps the index inside the table.
        if (i + 1 == std::size(units) || std::abs(text.toDouble()) < 1000)
            return text + QLatin1Char(' ') + QLatin1String(unit.name);
        amount /= 1000;
    }
}

QString abbreviatedDateTimeText(const QDateTime& date, const QLocale& locale, const QTimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status))
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    // Abbreviated month, day and year; hour and minute in the locale's clock.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMdjmm"), status);
    icu::SimpleDateFormat format(pattern, icuLocale, status);
    // ICU calls do nothing once the status holds a failure, so this check also covers the pattern
    // lookup above.
    if (U_FAILURE(status))
        return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
    // The format takes ownership of the new zone. UDate counts milliseconds from the UTC epoch, so
    // the date itself needs no conversion first.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(toUnicodeString(QString::fromUtf8(zone.id()))));
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    return toQString(text);
}

} // namespace tarnova
