#include "GraphemeText.h"

#include <QTextBoundaryFinder>

namespace tarnova {

namespace {

// Between two ASCII characters other than a CR LF pair there is always a
// cluster boundary, so a stretch of such text is one character per code unit.
bool isPlainAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    }
    return true;
}

} // namespace

QString lastGraphemeClusters(const QString& text, qsizetype count)
{
    // A cluster is at least one code unit, so a short text is whole.
    if (text.size() <= count)
        return text;
    // brew's output is nearly always ASCII: then the cut needs no segmentation
    // (the character before the cut is looked at too, it decides the boundary).
    if (isPlainAscii(QStringView(text).right(count + 1)))
        return text.right(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (qsizetype i = 0; i < count; ++i) {
        if (finder.toPreviousBoundary() <= 0)
            return text;
    }
    return text.mid(finder.position());
}

qsizetype graphemeClusterCount(const QString& text)
{
    if (isPlainAscii(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

std::optional<qsizetype> graphemeClustersBefore(const QString& text, qsizetype position, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    for (qsizetype i = 0; i < count; ++i) {
        if (finder.toPreviousBoundary() < 0)
            return std::nullopt;
    }
    return finder.position();
}

} // namespace tarnova
