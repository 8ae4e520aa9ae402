/*
 * Writes cask tokens out as Brewfile text and reads such text back line by line with regular
 * expressions. The two readers are separate passes over the same text, one for cask lines and one
 * for tap, brew and mas lines, so a line that fits neither pattern is dropped silently.
 */
#include "BrewfileFormat.h"

#include "support/NewlineCharacters.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tarnova {

QString makeBrewfileText(const QStringList& tokens)
{
    // QString compares UTF-16 code units, which puts a character beyond the
    // Basic Multilingual Plane before U+E000..U+FFFF; compare code points.
    struct Keyed {
        QList<uint> codePoints;
        // Points into the caller's list, so the output takes the original spelling and not the
        // normalised key.
        const QString* token;
    };
    QList<Keyed> keyed;
    keyed.reserve(tokens.size());
    for (const QString& token : tokens)
        keyed.append({token.normalized(QString::NormalizationForm_C).toUcs4(), &token});
    // Stable, so spellings that share one NFC form keep the caller's order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.codePoints < b.codePoints; });

    QString text;
    for (const Keyed& entry : keyed)
        text += QStringLiteral("cask \"") + *entry.token + QStringLiteral("\"\n");
    return text;
}

QStringList parseBrewfileCaskTokens(const QString& text)
{
    // The two quotes need not be of the same kind, and text after the second is ignored: cask
    // "foo", args: {} yields foo.
    static const QRegularExpression caskLine(QStringLiteral(R"(^\s*cask\s+["']([^"']+)["'])"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QStringList tokens;
    QSet<QString> seen;
    for (QStringView line : nonEmptyLines(text)) {
        const QRegularExpressionMatch match = caskLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString token = match.captured(1);
        if (!seen.contains(token)) {
            seen.insert(token);
            tokens.append(token);
        }
    }
    return tokens;
}

QStringList parseBrewfileSkippedLines(const QString& text)
{
    static const QRegularExpression otherLine(QStringLiteral(R"(^\s*(tap|brew|mas)\s+\S)"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QStringList lines;
    for (QStringView line : nonEmptyLines(text)) {
        if (!otherLine.match(line).hasMatch())
            continue;
        const QString trimmed = line.trimmed().toString();
        // Compared after trimming, so lines that differ only in indentation count as one.
        if (!lines.contains(trimmed))
            lines.append(trimmed);
    }
    return lines;
}

} // namespace tarnova
