#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tarnova {

// A moment as the settings panes show it: the locale's abbreviated date and
// its short time ("Dec 14, 2026, 2:29 PM" in American English), in the given
// time zone.
QString abbreviatedDateTimeText(const QDateTime& moment, const QLocale& locale = QLocale(),
                                const QTimeZone& timeZone = QTimeZone::systemTimeZone());

} // namespace tarnova
