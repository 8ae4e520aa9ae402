#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarnova {

// A byte count as the maintenance page shows it: decimal units as a file
// browser writes them ("12 KB", "1.5 MB"), with zero written as a number
// ("0 bytes") rather than a word.
QString diskByteCountText(qint64 bytes);

// What a scan stores for a category that holds something to clean whose size
// could not be measured (listed orphans whose folders cannot be read): enough
// to count as something, and no size a real measurement gives.
inline constexpr qint64 unmeasuredDiskBytes = 1;
// A category's bytes, or a sum of them, as the maintenance page shows them:
// the byte count, or that the size could not be measured for the stand-in.
QString diskAmountText(qint64 bytes);

// How long ago (or ahead) a moment is, in words where the language has them
// ("now", "yesterday", "3 hours ago", "last week"), by its largest whole unit:
// seconds, minutes, hours, days, weeks, months or years, in full words.
QString relativeDateText(const QDateTime& moment, const QDateTime& now, const QLocale& locale = QLocale());

// The first moment after `now` at which relativeDateText(moment, ...) may read
// otherwise: when the time between them reaches its unit's next whole count,
// or the next unit. Never later than the change, for a moment ahead at most
// a day early.
QDateTime relativeDateTextChangesAt(const QDateTime& moment, const QDateTime& now);

} // namespace tarnova
