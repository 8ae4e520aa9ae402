#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarnova {

// A byte count as the maintenance page shows it: decimal units as a file
// browser writes them ("12 KB", "1.5 MB"), with zero written as a number
// ("0 bytes") rather than a word.
QString diskByteCountText(qint64 bytes);

// How long ago (or ahead) a moment is, in words where the language has them
// ("now", "yesterday", "3 hours ago", "last week"), by its largest whole unit:
// seconds, minutes, hours, days, weeks, months or years, in full words.
QString relativeDateText(const QDateTime& moment, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace tarnova
