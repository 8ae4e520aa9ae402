#include "DiagnosticLineFilter.h"

#include "support/NewlineCharacters.h"

#include <QRegularExpression>

#include <array>

namespace tarnova {

namespace {

bool containsTapTrustMarker(QStringView line)
{
    for (const QString& marker : tapTrustNoticeMarkers()) {
        if (line.contains(marker))
            return true;
    }
    return false;
}

// A size followed by a slash, as in "12.3MB/ 98.5MB" or "0.0 B/". A bare
// "B/" is not enough: addresses such as ".../en-GB/Firefox.dmg" hold it too.
const QRegularExpression& sizeAndSlash()
{
    static const QRegularExpression pattern(QStringLiteral("\\d[ \\t]*[KMGT]?B[ \\t]*/"));
    return pattern;
}

// curl's progress bar of Homebrew before 5: "#####  100.0%", or the
// "-=O=-  #  #" meter when the size is unknown. On a terminal every redraw
// becomes a line of its own.
const QRegularExpression& curlProgressBar()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?=.*(?:#|-=O=-))(?:#|-=O=-|[ \\t])*(?:\\d+(?:\\.\\d+)?%)?[ \\t]*$"));
    return pattern;
}

// "Downloading 12.3MB/45.6MB": the first progress word present decides,
// and only a byte count after it makes the line a progress line.
bool isByteProgressLine(QStringView line)
{
    static const std::array<QString, 4> words{
        QStringLiteral("Downloading "),
        QStringLiteral("Downloaded "),
        QStringLiteral("Extracting "),
        QStringLiteral("Verified "),
    };
    for (const QString& word : words) {
        const qsizetype at = line.indexOf(word);
        if (at >= 0)
            return sizeAndSlash().match(line.mid(at + word.size())).hasMatch();
    }
    return false;
}

bool dropsLine(QStringView line)
{
    if (!line.startsWith(u"Error:") && containsTapTrustMarker(line))
        return true;
    if (line.contains(u"; overwriting."))
        return true;
    if (containsSpinnerCharacter(line))
        return true;
    if (isByteProgressLine(line))
        return true;
    return curlProgressBar().match(line).hasMatch();
}

} // namespace

const QStringList& tapTrustNoticeMarkers()
{
    static const QStringList markers{
        QStringLiteral("taps are not trusted"),
        QStringLiteral("tap trust is required"),
        QStringLiteral("Prefer trusting only"),
        QStringLiteral("these taps with:"),
        QStringLiteral("To trust these taps"),
        QStringLiteral("brew trust "),
        QStringLiteral("Whole-tap trust"),
        QStringLiteral("Trust whole taps"),
        QStringLiteral("Untap them with:"),
        QStringLiteral("brew untap "),
        QStringLiteral("To disable trust checks"),
        QStringLiteral("HOMEBREW_NO_REQUIRE_TAP_TRUST"),
        QStringLiteral("not recommended and will be removed"),
        QStringLiteral("For more information, see:"),
        QStringLiteral("docs.brew.sh/Tap-Trust"),
    };
    return markers;
}

bool containsSpinnerCharacter(QStringView line)
{
    // The whole Braille block lies in the basic plane, so UTF-16 units suffice.
    for (QChar c : line) {
        if (c.unicode() >= 0x2800 && c.unicode() <= 0x28FF)
            return true;
    }
    return false;
}

QString diagnosticLineFilter(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool first = true;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QStringView line = text.mid(start, end - start);
        if (!dropsLine(line)) {
            if (!first)
                result += u'\n';
            result += line;
            first = false;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewlineCharacter(text[i])) {
            take(i);
            start = i + 1;
        }
    }
    take(text.size());
    return result;
}

} // namespace tarnova
