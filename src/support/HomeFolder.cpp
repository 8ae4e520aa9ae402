/*
 * Swaps the home folder's path for "~" in one pass from left to right, copying the text between
 * hits unchanged. A hit counts only when the characters on both sides show that it is a whole path
 * prefix.
 */
#include "HomeFolder.h"

#include <QDir>

namespace tarnova {
namespace {

// A character that continues a file name, so that "/home/ann" is not found
// inside "/home/anna" or "/mnt/home/ann".
bool continuesName(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')
        || c == QLatin1Char('~');
}

} // namespace

QString abbreviatingHomeFolder(const QString& text, const QString& home)
{
    // Without a trailing slash, "/home/ann/" also matches "/home/ann/x" up to index 9, which gives
    // "~/x".
    QString folder = QDir::cleanPath(home);
    if (home.isEmpty() || folder == QLatin1String("/") || !folder.startsWith(QLatin1Char('/')))
        return text;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(folder); at >= 0; at = text.indexOf(folder, at + 1)) {
        const qsizetype end = at + folder.size();
        const bool startsPath = at == 0 || !continuesName(text.at(at - 1));
        const bool endsFolder = end == text.size() || text.at(end) == QLatin1Char('/') || !continuesName(text.at(end));
        if (!startsPath || !endsFolder || at < from)
            continue;
        result += QStringView(text).mid(from, at - from);
        result += QLatin1Char('~');
        from = end;
    }
    // A replacement moves `from` past a non-empty folder, so 0 means that none was made.
    if (from == 0)
        return text;
    result += QStringView(text).mid(from);
    return result;
}

QString abbreviatingHomeFolder(const QString& text)
{
    return abbreviatingHomeFolder(text, QDir::homePath());
}

} // namespace tarnova
