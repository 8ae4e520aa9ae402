#pragma once

#include <QChar>
#include <QList>
#include <QStringView>

namespace tarnova {

// The newline set that `brew` output, tool output, receipts and Brewfiles
// are split at: LF, VT, FF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
constexpr bool isNewlineCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The text's lines without the empty ones; a carriage return and line feed
// pair ends one line.
inline QList<QStringView> nonEmptyLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewlineCharacter(text.at(i)))
            continue;
        if (i > start)
            lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    return lines;
}

} // namespace tarnova
