/*
 * Derives a short text key for a failed brew command so that similar failures group together. The
 * key joins the subcommand and the kind; when the kind is unknown, the diagnostic has variable
 * parts replaced by placeholders, is hashed, and is reduced to a small bucket number that is
 * appended.
 */
#include "HomebrewFailure.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <array>

namespace tarnova {

// Gives the same leading parts as fingerprint, but as a list, and nullopt where fingerprint would
// write missing-subcommand.
std::optional<QStringList> HomebrewCommandFailure::fingerprintPrefix() const
{
    if (arguments.isEmpty())
        return std::nullopt;
    return QStringList{QStringLiteral("brewCommandFailed"), arguments.first(), rawValue(kind)};
}

// The token is whatever follows the first --cask: install, --cask, foo gives foo. A --cask in last
// place gives nullopt.
std::optional<QString> HomebrewCommandFailure::caskToken() const
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--cask"));
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

QString HomebrewCommandFailure::fingerprint() const
{
    QStringList components{QStringLiteral("brewCommandFailed"),
                           arguments.isEmpty() ? QStringLiteral("missing-subcommand") : arguments.first(),
                           rawValue(kind)};
    if (kind == HomebrewFailureKind::unknown)
        components.append(QStringLiteral("bucket-") + diagnosticBucket(diagnostic, caskToken()));
    return components.join(u':');
}

QString HomebrewCommandFailure::redactedDiagnostic(const QString& diagnostic, const std::optional<QString>& token)
{
    // Addresses go before paths (the path rule eats to the end of the line)
    // and numbers go last, once addresses, identifiers and hashes are gone.
    static const std::array<std::pair<QRegularExpression, QString>, 6> replacements{{
        {QRegularExpression(QStringLiteral("https?://[^\\s]+"), QRegularExpression::UseUnicodePropertiesOption),
         QStringLiteral("<url>")},
        {QRegularExpression(QStringLiteral("[a-z0-9._%+-]+@[a-z0-9.-]+\\.[a-z]{2,}")), QStringLiteral("<email>")},
        {QRegularExpression(QStringLiteral("[0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12}")), QStringLiteral("<uuid>")},
        {QRegularExpression(QStringLiteral("[0-9a-f]{16,}")), QStringLiteral("<hash>")},
        {QRegularExpression(QStringLiteral("/[^\\r\\n]*")), QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral("\\d+(?:\\.\\d+)*"), QRegularExpression::UseUnicodePropertiesOption),
         QStringLiteral("<number>")},
    }};
    // Lower-casing comes first because several patterns list lower-case letters only;
    // ABCDEF0123456789 would otherwise miss the hash rule.
    QString text = diagnostic.toLower();
    // An empty token occurs nowhere; QString::replace would insert at every position.
    if (token && !token->isEmpty())
        text.replace(token->toLower(), QStringLiteral("<cask>"));
    for (const auto& [pattern, replacement] : replacements)
        text.replace(pattern, replacement);
    // Runs of whitespace shrink to one space, so a different line wrap does not change the hash.
    return text.simplified();
}

QString HomebrewCommandFailure::diagnosticBucket(const QString& diagnostic, const std::optional<QString>& token)
{
    const QByteArray digest =
        QCryptographicHash::hash(redactedDiagnostic(diagnostic, token).toUtf8(), QCryptographicHash::Sha256);
    // The low five bits of the first digest byte give a bucket from 0 to 31: 0xE7 is 231, and 231
    // & 31 is 7. Unrelated diagnostics can share a bucket.
    return QString::number(static_cast<quint8>(digest.at(0)) & 0x1F);
}

} // namespace tarnova
