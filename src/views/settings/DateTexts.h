#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tarnova {

// A moment as the settings panes show it: the locale's medium date and its
// short time ("Dec 14, 2026, 2:29 PM" in American English, "14.03.2026,
// 21:05" in German), in the given time zone. Not the catalogue's
// abbreviatedDateTimeText, which spells the month out in every locale.
QString settingsDateTimeText(const QDateTime& moment, const QLocale& locale = QLocale(),
                             const QTimeZone& timeZone = QTimeZone::systemTimeZone());

} // namespace tarnova
