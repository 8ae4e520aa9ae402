#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tarnova {

// An install count in short form with a magnitude suffix ("950", "1.2K",
// "12K", "3.4M"), always as en_US writes it, whatever the user's locale.
QString compactCountText(qint64 count);

// A file size in decimal units as a file browser shows it: "1 byte",
// "999 bytes", "12 KB", "1.5 MB", "2.25 GB"; a zero count is a word ("Zero KB").
QString fileByteCountText(qint64 bytes);

// The date in abbreviated style followed by the time in short style
// ("Jan 5, 2024, 3:04 PM" in en_US), in the given locale and time zone.
QString abbreviatedDateTimeText(const QDateTime& date, const QLocale& locale = QLocale(),
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace tarnova
