/*
 * Formats a moment with ICU in the given locale and time zone, and falls back to Qt's short format
 * when ICU reports an error.
 */
#include "DateTexts.h"

#include <unicode/udat.h>

#include <array>
#include <memory>

namespace tarnova {

QString settingsDateTimeText(const QDateTime& moment, const QLocale& locale, const QTimeZone& timeZone)
{
    // Qt's own formats have no abbreviated date, so ICU writes it.
    const QString zone = QString::fromUtf8(timeZone.id());
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style first and the date style second. The deleter closes the format on
    // each way out.
    std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_SHORT, UDAT_MEDIUM, locale.name().toUtf8().constData(),
                  reinterpret_cast<const UChar*>(zone.utf16()), int32_t(zone.size()), nullptr, -1, &status),
        &udat_close);
    if (U_SUCCESS(status) && format) {
        std::array<UChar, 128> buffer{};
        const int32_t length = udat_format(format.get(), UDate(moment.toMSecsSinceEpoch()), buffer.data(),
                                           int32_t(buffer.size()), nullptr, &status);
        // A text of exactly 128 units fills the buffer without a terminator, which ICU reports
        // only as a warning, so the length is passed on explicitly.
        if (U_SUCCESS(status) && length <= int32_t(buffer.size()))
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
    }
    return locale.toString(moment.toTimeZone(timeZone), QLocale::ShortFormat);
}

} // namespace tarnova
