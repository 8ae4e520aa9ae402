#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tarnova {

// A moment as the settings panes show it: the locale's medium date and its
// short time ("Dec 14, 2026, 2:29 PM" in American English, "14.12.2026,
// 14:29" in German), in the given time zone. Named apart from the
// catalogue's abbreviatedDateTimeText, whose German date spells the month.
QString mediumDateShortTimeText(const QDateTime& moment, const QLocale& locale = QLocale(),
                                const QTimeZone& timeZone = QTimeZone::systemTimeZone());

} // namespace tarnova
