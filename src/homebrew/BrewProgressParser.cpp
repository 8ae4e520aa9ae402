/*
 * Turns brew's text into a phase, byte counts and a cached file path by comparing positions rather
 * than reading line by line. parse finds the last download match and the last occurrence of each
 * marker text, and the one that starts furthest along sets the phase. Amounts go through
 * byteCount, and the path is looked up only once the phase has settled on a cached download. No
 * state is kept between calls, so a caller passes the whole window again each time.
 */
#include "BrewProgressParser.h"

#include "support/NewlineCharacters.h"

#include <limits>

namespace tarnova::BrewProgressParser {

namespace {

// Exact decimal arithmetic, so that halves round the same way whatever the
// binary value of the amount; an amount that does not fit 64 bits cannot be read.
std::optional<qint64> byteCount(QStringView amount, QStringView unit)
{
    // Number of decimal places the unit moves the point, so units are powers of 1000. Bytes, like
    // any unit not listed here, leave it at 0.
    int shift = 0;
    if (unit == QLatin1String("KB"))
        shift = 3;
    else if (unit == QLatin1String("MB"))
        shift = 6;
    else if (unit == QLatin1String("GB"))
        shift = 9;

    const qsizetype point = amount.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? amount : amount.left(point);
    const QStringView fraction = point < 0 ? QStringView() : amount.mid(point + 1);
    // A point needs digits on both sides: "5." and ".5" are refused, and so is an empty amount.
    if (whole.isEmpty() || (point >= 0 && fraction.isEmpty()))
        return std::nullopt;

    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    auto append = [&value](QChar character) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return false;
        const int digit = character.unicode() - '0';
        // Tested before multiplying, because signed overflow is undefined; value * 10 + digit fits
        // exactly when value is at most (limit - digit) / 10.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
        return true;
    };
    for (QChar character : whole)
        if (!append(character))
            return std::nullopt;
    // Takes shift digits from the fraction and pads with zeros when it is shorter: "1.25" with MB
    // appends 2, 5, 0, 0, 0, 0 to 1 and gives 1250000.
    for (int index = 0; index < shift; ++index)
        if (!append(index < fraction.size() ? fraction[index] : QLatin1Char('0')))
            return std::nullopt;
    // Digits past the shift are less than one byte and are not added, but they must still be
    // digits for the amount to count as readable.
    for (qsizetype index = shift; index < fraction.size(); ++index)
        if (fraction[index] < QLatin1Char('0') || fraction[index] > QLatin1Char('9'))
            return std::nullopt;
    // The first dropped digit rounds half up: "1.2345" with KB gives 1234, and the 5 makes it
    // 1235. At the limit the increment would overflow, so the amount is refused.
    if (shift < fraction.size() && fraction[shift] >= QLatin1Char('5')) {
        if (value == limit)
            return std::nullopt;
        ++value;
    }
    return value;
}

// The last line that announces a cached download decides alone.
std::optional<QString> cachedDownloadPath(const QString& output)
{
    static const QString marker = QStringLiteral("Already downloaded:");
    qsizetype end = output.size();
    // Walks the lines from the end. Stepping to start - 1 skips the newline before the line, and
    // after the first line it yields -1, which ends the loop.
    while (end >= 0) {
        qsizetype start = end;
        while (start > 0 && !isNewlineCharacter(output[start - 1]))
            --start;
        const QStringView line = QStringView(output).mid(start, end - start).trimmed();
        // The search stops here even without an absolute path, so an older announcement cannot
        // supply a path for the latest one.
        if (line.startsWith(marker)) {
            const QStringView path = line.mid(marker.size()).trimmed();
            if (path.startsWith(QLatin1Char('/')))
                return path.toString();
            return std::nullopt;
        }
        end = start - 1;
    }
    return std::nullopt;
}

} // namespace

// Groups 1 and 2 hold the completed amount and its unit, groups 3 and 4 the total. With a total of
// dashes, groups 3 and 4 take no part in the match. Initialising a local static is thread-safe in
// C++, and optimize compiles the pattern there instead of at the first match.
const QRegularExpression& downloadPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression expression(
            QStringLiteral(R"(Downloading\s+([0-9]+(?:\.[0-9]+)?)\s*(B|KB|MB|GB)\s*\/\s*(?:([0-9]+(?:\.[0-9]+)?)\s*(B|KB|MB|GB)|-+))"),
            QRegularExpression::UseUnicodePropertiesOption);
        expression.optimize();
        return expression;
    }();
    return pattern;
}

// The list order matters only when two texts start at the same position, since parse replaces a
// candidate only for a strictly later start.
const QList<PhaseMarker>& phaseMarkers()
{
    static const QList<PhaseMarker> markers = {
        {QStringLiteral("==> Downloading "), CaskOperationPhase::checkingDownload},
        // Homebrew 5 and later announce all of a command's downloads at once.
        {QStringLiteral("==> Fetching downloads for:"), CaskOperationPhase::checkingDownload},
        {QStringLiteral("Already downloaded:"), CaskOperationPhase::usingCachedDownload},
        {QStringLiteral(" Verifying "), CaskOperationPhase::verifying},
        {QStringLiteral("Verifying checksum"), CaskOperationPhase::verifying},
        {QStringLiteral("==> Installing Cask"), CaskOperationPhase::performing},
        {QStringLiteral("==> Upgrading "), CaskOperationPhase::performing},
        // Replacing an application: once these start, the download is behind us.
        {QStringLiteral("==> Backing "), CaskOperationPhase::performing},
        {QStringLiteral("==> Moving "), CaskOperationPhase::performing},
        {QStringLiteral("==> Removing "), CaskOperationPhase::performing},
        {QStringLiteral("==> Uninstalling "), CaskOperationPhase::performing},
        {QStringLiteral("==> Running uninstall script"), CaskOperationPhase::performing},
        {QStringLiteral("==> Running installer"), CaskOperationPhase::performing},
    };
    return markers;
}

Update parse(const QString& output)
{
    Update update;

    QRegularExpressionMatch lastDownload;
    for (auto matches = downloadPattern().globalMatch(output); matches.hasNext();)
        lastDownload = matches.next();

    std::optional<qsizetype> latestStart;
    if (lastDownload.hasMatch()) {
        // A line whose total is still dashes is downloading without counts to show.
        const auto completed = byteCount(lastDownload.capturedView(1), lastDownload.capturedView(2));
        // Without a captured total the counts stay absent, yet the phase below still becomes
        // downloading.
        const auto total = lastDownload.hasCaptured(3)
            ? byteCount(lastDownload.capturedView(3), lastDownload.capturedView(4))
            : std::nullopt;
        // The counts stay in the update even if a marker further along changes the phase
        // afterwards.
        if (completed && total)
            update.byteProgress = ByteCounts{*completed, *total};
        latestStart = lastDownload.capturedStart(0);
        update.phase = CaskOperationPhase::downloading;
    }

    // The last recognisable event decides; on a tie the earlier candidate wins.
    for (const PhaseMarker& marker : phaseMarkers()) {
        // For example, a download match at 40 beats "==> Downloading " at 0, and "==> Installing
        // Cask" at 90 then beats both, so the phase ends as performing.
        const qsizetype start = output.lastIndexOf(marker.text);
        if (start >= 0 && (!latestStart || start > *latestStart)) {
            latestStart = start;
            update.phase = marker.phase;
        }
    }

    if (update.phase == CaskOperationPhase::usingCachedDownload)
        update.cachedDownloadPath = cachedDownloadPath(output);
    return update;
}

} // namespace tarnova::BrewProgressParser
