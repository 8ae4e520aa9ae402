#pragma once

#include <QString>
#include <QStringList>

namespace tarnova {

// The lines of `brew` output as the maintenance parsers read them: split at
// line feeds, blanks and tabs trimmed from both ends (a carriage return is
// kept: brew writes none to a pipe).
QStringList brewOutputLines(const QString& output, Qt::SplitBehavior emptyLines);

} // namespace tarnova
