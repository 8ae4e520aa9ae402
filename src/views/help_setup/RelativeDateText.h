#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarnova {

// How long ago (or ahead) a moment is, in the largest calendar unit that is
// not zero, in words where the language has them ("yesterday", "last week",
// "3 hours ago", "now").
QString relativeDateText(const QDateTime& moment, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace tarnova
