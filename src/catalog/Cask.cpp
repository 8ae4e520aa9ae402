#include "Cask.h"

#include <QTextBoundaryFinder>

namespace tarnova {
namespace {

template <typename Member>
QStringList flatten(const std::optional<QList<ArtifactStanza>>& artifacts, Member member)
{
    QStringList result;
    if (!artifacts)
        return result;
    for (const ArtifactStanza& stanza : *artifacts)
        result += stanza.*member;
    return result;
}

bool anyStanzaHasKey(const std::optional<QList<ArtifactStanza>>& artifacts,
                     std::initializer_list<QLatin1String> names)
{
    if (!artifacts)
        return false;
    for (const ArtifactStanza& stanza : *artifacts)
        for (QLatin1String name : names)
            if (stanza.keys.contains(QString(name)))
                return true;
    return false;
}

bool isNumberCharacter(char32_t scalar)
{
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter
        || category == QChar::Number_Other;
}

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    using tarnova::qHash;
    using ::qHash;
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

size_t hashList(const QStringList& list, size_t seed)
{
    return qHashRange(list.begin(), list.end(), seed);
}

// The length of the longest prefix made of number characters and ".". A
// character is what the reader sees as one (a digit with a combining mark is
// one character) and counts by its first scalar.
qsizetype numericPrefixLength(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        qsizetype end = 0;
        while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
            ++end;
        return end;
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    while (end < text.size()) {
        const char32_t first = QChar::isHighSurrogate(text.at(end).unicode()) && end + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
            : text.at(end).unicode();
        if (first != U'.' && !isNumberCharacter(first))
            break;
        characters.setPosition(end);
        const qsizetype next = characters.toNextBoundary();
        if (next <= end)
            break;
        end = next;
    }
    return end;
}

} // namespace

QString normalizedVersion(const QString& version)
{
    const QStringList pieces = version.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString head = pieces.isEmpty() ? version : pieces.first();

    QStringView prefix = QStringView(head).left(numericPrefixLength(head));
    while (prefix.startsWith(QLatin1Char('.')))
        prefix = prefix.mid(1);
    while (prefix.endsWith(QLatin1Char('.')))
        prefix.chop(1);
    return prefix.isEmpty() ? head : prefix.toString();
}

QString Cask::normalizedVersion() const { return tarnova::normalizedVersion(version); }
QStringList Cask::appNames() const { return flatten(artifacts, &ArtifactStanza::appNames); }
QStringList Cask::binaryNames() const { return flatten(artifacts, &ArtifactStanza::binaryNames); }
QStringList Cask::adoptionSourcePaths() const { return flatten(artifacts, &ArtifactStanza::adoptionSourcePaths); }
QStringList Cask::packageIdentifiers() const { return flatten(artifacts, &ArtifactStanza::packageIdentifiers); }
QStringList Cask::deletedAppNames() const { return flatten(artifacts, &ArtifactStanza::deletedAppNames); }

QStringList Cask::applicationBundleIdentifiers() const
{
    QStringList result = flatten(artifacts, &ArtifactStanza::applicationBundleIdentifiers);
    if (catalogBundleIdentifiers)
        result += *catalogBundleIdentifiers;
    return result;
}

bool Cask::hasPackageArtifact() const { return anyStanzaHasKey(artifacts, {QLatin1String("pkg")}); }

QStringList Cask::packageAppNameCandidates() const
{
    if (!hasPackageArtifact())
        return {};
    QStringList candidates = appNames() + deletedAppNames();
    candidates.append(displayName() + QStringLiteral(".app"));
    QStringList unique;
    for (const QString& candidate : std::as_const(candidates))
        if (!unique.contains(candidate))
            unique.append(candidate);
    return unique;
}

bool Cask::isCommandLineOnly() const
{
    if (!artifacts || artifacts->isEmpty())
        return false;
    return anyStanzaHasKey(artifacts, {QLatin1String("binary"), QLatin1String("stageOnly"), QLatin1String("stage_only")})
        && !anyStanzaHasKey(artifacts, {QLatin1String("app"), QLatin1String("suite"), QLatin1String("pkg")});
}

QString Cask::cardSubtitle(const std::optional<QString>& downloads) const
{
    QStringList parts;
    if (downloads)
        parts.append(QStringLiteral("↓ ") + *downloads);
    parts.append(QStringLiteral("v") + normalizedVersion());
    return parts.join(QStringLiteral(" · "));
}

size_t qHash(const CaskConflicts& conflicts, size_t seed)
{
    return conflicts.cask ? hashList(*conflicts.cask, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
}

size_t qHash(const ArtifactStanza& stanza, size_t seed)
{
    size_t h = qHashRangeCommutative(stanza.keys.begin(), stanza.keys.end(), seed);
    for (const QStringList* list : {&stanza.appNames, &stanza.binaryNames, &stanza.packageIdentifiers,
                                    &stanza.deletedAppNames, &stanza.applicationBundleIdentifiers,
                                    &stanza.adoptionSourcePaths})
        h = hashList(*list, h);
    return h;
}

size_t qHash(const Cask& cask, size_t seed)
{
    size_t h = qHashMulti(seed, cask.token);
    h = hashOptional(cask.fullToken, h);
    h = hashOptional(cask.tap, h);
    h = hashList(cask.name, h);
    h = hashOptional(cask.desc, h);
    h = qHashMulti(h, cask.homepage);
    h = hashOptional(cask.url, h);
    h = hashOptional(cask.sha256, h);
    h = qHashMulti(h, cask.version);
    h = hashOptional(cask.bundleVersion, h);
    h = hashOptional(cask.bundleShortVersion, h);
    h = qHashMulti(h, cask.outdated, cask.deprecated, cask.disabled);
    h = hashOptional(cask.autoUpdates, h);
    h = cask.conflictsWith ? qHash(*cask.conflictsWith, qHashMulti(h, 1)) : qHashMulti(h, 0);
    if (cask.artifacts) {
        h = qHashMulti(h, 1);
        for (const ArtifactStanza& stanza : *cask.artifacts)
            h = qHash(stanza, h);
    } else {
        h = qHashMulti(h, 0);
    }
    return cask.catalogBundleIdentifiers ? hashList(*cask.catalogBundleIdentifiers, qHashMulti(h, 1))
                                         : qHashMulti(h, 0);
}

} // namespace tarnova
