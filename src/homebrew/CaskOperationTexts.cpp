/*
 * Turns the progress of a cask operation into the text that a status line shows. A status starts
 * from the phase label, and the operation's byte counts pass a filter that lets them through only
 * in the two download phases. Counts that pass are formatted in one shared unit and joined to the
 * label; otherwise an ellipsis follows the label. Nothing here keeps state.
 */
#include "CaskOperationTexts.h"

#include "support/Localizable.h"

#include <algorithm>
#include <charconv>

namespace tarnova {

namespace {

constexpr QChar ellipsis(0x2026);

// As printf's "%.1f" in the POSIX locale writes it: no grouping, a point,
// and a tie rounded to even on the exact binary value (1.25 gives "1.2",
// where QString::asprintf rounds it up). A whole amount drops its ".0".
QString amountText(qint64 bytes, qint64 divisor)
{
    // A qint64 has at most 19 digits, so with a sign and one decimal the text always fits, and the
    // result's error code needs no check.
    char buffer[64];
    const double amount = static_cast<double>(bytes) / static_cast<double>(divisor);
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 1);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

} // namespace

QString CaskByteProgress::displayText() const
{
    qint64 divisor = 1;
    const char* unit = "B";
    // The rows run from the largest threshold down, so the first match is the largest fitting
    // unit: a total of 2,500,000 skips GB and takes MB, and 1,500,000 completed bytes then read
    // "1.5 / 2.5 MB". A negative total matches no row and keeps the plain bytes set above.
    for (const Unit& row : units) {
        if (row.threshold <= totalBytes) {
            divisor = row.divisor;
            unit = row.name;
            break;
        }
    }
    // std::clamp needs its lower bound not above the upper one, so a negative total must be caught
    // before the call.
    const qint64 completed = totalBytes < 0 ? 0 : std::clamp<qint64>(completedBytes, 0, totalBytes);
    return amountText(completed, divisor) + QLatin1String(" / ") + amountText(totalBytes, divisor) + QLatin1Char(' ')
        + QLatin1String(unit);
}

QString label(CaskOperationPhase phase, CaskAction action)
{
    switch (phase) {
    case CaskOperationPhase::queued: return localized(QStringLiteral("Queued"));
    case CaskOperationPhase::preparing: return localized(QStringLiteral("Preparing"));
    case CaskOperationPhase::checkingDownload: return localized(QStringLiteral("Checking download"));
    case CaskOperationPhase::downloading: return localized(QStringLiteral("Downloading"));
    case CaskOperationPhase::usingCachedDownload: return localized(QStringLiteral("Using cache"));
    case CaskOperationPhase::verifying: return localized(QStringLiteral("Verifying"));
    case CaskOperationPhase::canceling: return localized(QStringLiteral("Canceling"));
    case CaskOperationPhase::performing: {
        // The translated word may carry its ellipsis anywhere.
        QString word = progressLabel(action);
        // statusText() appends its own ellipsis or a byte amount, so one left in the word would
        // show twice or stand in the middle.
        word.remove(ellipsis);
        return word;
    }
    }
    return {};
}

std::optional<CaskByteProgress> shownByteProgress(const CaskOperationProgress& progress)
{
    if (progress.phase != CaskOperationPhase::downloading && progress.phase != CaskOperationPhase::usingCachedDownload)
        return std::nullopt;
    // A zero total is refused along with unknown counts, so an amount such as "0 / 0 B" never
    // reaches the status line.
    if (!progress.completedBytes || !progress.totalBytes || *progress.totalBytes <= 0)
        return std::nullopt;
    return CaskByteProgress{*progress.completedBytes, *progress.totalBytes};
}

QString statusText(const CaskOperationProgress& progress)
{
    const QString text = label(progress.phase, progress.action);
    if (const auto bytes = shownByteProgress(progress))
        return text + QStringLiteral(" · ") + bytes->displayText();
    return text + ellipsis;
}

} // namespace tarnova
