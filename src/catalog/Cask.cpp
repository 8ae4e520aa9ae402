/*
 * Works out display and install facts from a cask's decoded fields on demand, keeping no state
 * between calls. Artifact accessors either join one list across the stanzas or test the stanzas'
 * key sets. Version text goes from normalizedVersion through shownVersion into cardSubtitle, and
 * versionNumberPrefix decides at both steps what counts as a number. The hash functions at the end
 * take in the fields that the defaulted operator== compares, so equal casks hash alike.
 */
#include "Cask.h"

#include "support/HashSupport.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tarnova {
namespace {

// Member is a pointer to one of the stanza's lists. Stanza order and duplicates are kept, and
// absent artifacts give the same empty list as artifacts without entries.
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

// One matching key in one stanza is enough; the names need not occur together.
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

// Ideographs that Unicode gives a numeric value (Numeric_Type=Numeric, from
// Unihan) though their category is a letter, so QChar does not see them.
constexpr char32_t numericIdeographs[] = {
    0x3405,  0x3483,  0x382A,  0x3B4D,  0x4E00,  0x4E03,  0x4E07,  0x4E09,  0x4E5D,  0x4E8C,  0x4E94,
    0x4E96,  0x4EBF,  0x4EC0,  0x4EDF,  0x4EE8,  0x4F0D,  0x4F70,  0x5104,  0x5146,  0x5169,  0x516B,
    0x516D,  0x5341,  0x5343,  0x5344,  0x5345,  0x534C,  0x53C1,  0x53C2,  0x53C3,  0x53C4,  0x56DB,
    0x58F1,  0x58F9,  0x5E7A,  0x5EFE,  0x5EFF,  0x5F0C,  0x5F0D,  0x5F0E,  0x5F10,  0x62FE,  0x634C,
    0x67D2,  0x6F06,  0x7396,  0x767E,  0x8086,  0x842C,  0x8CAE,  0x8CB3,  0x8D30,  0x9621,  0x9646,
    0x964C,  0x9678,  0x96F6,  0xF96B,  0xF973,  0xF978,  0xF9B2,  0xF9D1,  0xF9D3,  0xF9FD,  0x20001,
    0x20064, 0x200E2, 0x20121, 0x2092A, 0x20983, 0x2098C, 0x2099C, 0x20AEA, 0x20AFD, 0x20B19, 0x22390,
    0x22998, 0x23B1B, 0x2626D, 0x2F890};

// A scalar with a numeric type: digits of any script, numeric signs such as
// vulgar fractions and superscripts, and the numeric ideographs.
bool isNumberCharacter(char32_t scalar)
{
    // The binary search needs numericIdeographs in ascending order. U+4E09, for one, is a letter
    // by category and is found only there.
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter
        || category == QChar::Number_Other
        || std::binary_search(std::begin(numericIdeographs), std::end(numericIdeographs), scalar);
}

size_t hashList(const QStringList& list, size_t seed)
{
    return qHashRange(list.begin(), list.end(), seed);
}

} // namespace

// The result is a view into the caller's text, so that text must outlive it.
QStringView versionNumberPrefix(QStringView text)
{
    // Pure ASCII needs no boundary search: a digit or dot there is one code unit and carries no
    // combining mark.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        qsizetype end = 0;
        while (end < text.size() && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.')))
            ++end;
        return text.first(end);
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    while (end < text.size()) {
        // A scalar beyond U+FFFF takes two code units, which are joined before its category is
        // looked up.
        const char32_t first = QChar::isHighSurrogate(text.at(end).unicode()) && end + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
            : text.at(end).unicode();
        if (first != U'.' && !isNumberCharacter(first))
            break;
        // Advancing by a whole grapheme keeps a digit together with its combining marks, so the
        // prefix never ends between them.
        characters.setPosition(end);
        const qsizetype next = characters.toNextBoundary();
        // toNextBoundary returns -1 when there is no further boundary; stopping here keeps end
        // from moving backwards or the loop from spinning.
        if (next <= end)
            break;
        end = next;
    }
    return text.first(end);
}

QString normalizedVersion(const QString& version)
{
    // Empty pieces are skipped, so ",12" gives "12"; a text of commas alone has no pieces and is
    // used whole.
    const QStringList pieces = version.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString head = pieces.isEmpty() ? version : pieces.first();

    // The prefix points into head, which therefore has to stay a named local until the return.
    QStringView prefix = versionNumberPrefix(head);
    // Dots count as prefix characters, so stray ones are cut at both ends: ".1.2.-rc" has the
    // prefix ".1.2." and gives "1.2". If nothing remains, as for "latest", head is returned
    // unchanged.
    while (prefix.startsWith(QLatin1Char('.')))
        prefix = prefix.mid(1);
    while (prefix.endsWith(QLatin1Char('.')))
        prefix.chop(1);
    return prefix.isEmpty() ? head : prefix.toString();
}

// Empty text comes back empty, which cardSubtitle relies on to leave the version out.
QString shownVersion(const QString& normalizedVersion)
{
    if (versionNumberPrefix(normalizedVersion).isEmpty())
        return normalizedVersion;
    return QStringLiteral("v") + normalizedVersion;
}

// The qualification is needed: inside the member, the plain name would find the member itself.
QString Cask::normalizedVersion() const { return tarnova::normalizedVersion(version); }
QStringList Cask::appNames() const { return flatten(artifacts, &ArtifactStanza::appNames); }
QStringList Cask::binaryNames() const { return flatten(artifacts, &ArtifactStanza::binaryNames); }
QStringList Cask::adoptionSourcePaths() const { return flatten(artifacts, &ArtifactStanza::adoptionSourcePaths); }
QStringList Cask::packageIdentifiers() const { return flatten(artifacts, &ArtifactStanza::packageIdentifiers); }
QStringList Cask::deletedAppNames() const { return flatten(artifacts, &ArtifactStanza::deletedAppNames); }

QStringList Cask::applicationBundleIdentifiers() const
{
    // The two sources are independent: catalogue identifiers are returned even when artifacts is
    // absent, and repeats between them stay.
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
    // A linear check keeps first-seen order, which a set would lose. App names ["Foo.app"],
    // deleted names ["Foo.app"] and display name "Foo" give one "Foo.app".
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
    // Keys {binary, uninstall} give true, {binary, app} false, and {uninstall} alone false.
    return anyStanzaHasKey(artifacts, {QLatin1String("binary"), QLatin1String("stageOnly"), QLatin1String("stage_only")})
        && !anyStanzaHasKey(artifacts, {QLatin1String("app"), QLatin1String("suite"), QLatin1String("pkg")});
}

QString Cask::cardSubtitle(const std::optional<QString>& downloads) const
{
    // Joining puts the separator only between parts that exist: without downloads, version "1.2"
    // shows as "v1.2".
    QStringList parts;
    if (downloads)
        parts.append(QStringLiteral("↓ ") + *downloads);
    if (const QString version = shownVersion(normalizedVersion()); !version.isEmpty())
        parts.append(version);
    return parts.join(QStringLiteral(" · "));
}

size_t qHash(const CaskConflicts& conflicts, size_t seed)
{
    // The 1 or 0 mixed in separates an empty list from an absent one, which operator== also treats
    // as different.
    return conflicts.cask ? hashList(*conflicts.cask, qHashMulti(seed, 1)) : qHashMulti(seed, 0);
}

size_t qHash(const ArtifactStanza& stanza, size_t seed)
{
    // Equal sets may iterate in different orders, so the keys need an order-independent hash. The
    // lists below are compared in order and hashed in order.
    size_t h = qHashRangeCommutative(stanza.keys.begin(), stanza.keys.end(), seed);
    for (const QStringList* list : {&stanza.appNames, &stanza.binaryNames, &stanza.packageIdentifiers,
                                    &stanza.deletedAppNames, &stanza.applicationBundleIdentifiers,
                                    &stanza.adoptionSourcePaths})
        h = hashList(*list, h);
    return h;
}

size_t qHash(const Cask& cask, size_t seed)
{
    // Each step seeds the next with h. A field added to Cask may be hashed here only if operator==
    // compares it too.
    size_t h = qHashMulti(seed, cask.token);
    h = detail::hashOptional(cask.fullToken, h);
    h = detail::hashOptional(cask.tap, h);
    h = hashList(cask.name, h);
    h = detail::hashOptional(cask.desc, h);
    h = qHashMulti(h, cask.homepage);
    h = detail::hashOptional(cask.url, h);
    h = detail::hashOptional(cask.sha256, h);
    h = qHashMulti(h, cask.version);
    h = detail::hashOptional(cask.bundleVersion, h);
    h = detail::hashOptional(cask.bundleShortVersion, h);
    h = qHashMulti(h, cask.outdated, cask.deprecated, cask.disabled);
    h = detail::hashOptional(cask.autoUpdates, h);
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
