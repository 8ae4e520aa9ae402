/*
 * Cuts brew's output into trimmed lines, the shared first step of the dry-run parsers.
 */
#include "BrewOutputLines.h"

namespace tarnova {

namespace {

bool isBlankOrTab(QChar character)
{
    return character == u' ' || character == u'\t';
}

QString trimmedBlanksAndTabs(const QString& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlankOrTab(line.at(start)))
        ++start;
    while (end > start && isBlankOrTab(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

} // namespace

QStringList brewOutputLines(const QString& output, Qt::SplitBehavior emptyLines)
{
    // Empty lines are dropped before trimming, so a line of blanks alone survives
    // Qt::SkipEmptyParts and comes back as an empty string.
    QStringList lines = output.split(u'\n', emptyLines);
    for (QString& line : lines)
        line = trimmedBlanksAndTabs(line);
    return lines;
}

} // namespace tarnova
