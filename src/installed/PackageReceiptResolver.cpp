/*
 * Decides which detected applications belong to which package cask, using the receipt tool's
 * output. externalPackageInstallations drives the work: it lists the packages, keeps those that
 * some pattern matches, fetches their file lists, has buildCandidates score the casks, then sorts
 * the candidates and gives each application name to one cask only. Word sets from nameWords
 * underlie both the test of whether a name fits and its score. If the package listing fails the
 * result is empty, while a failed file list only removes that package's file evidence.
 */
#include "PackageReceiptResolver.h"

#include "ToolRunner.h"

#include "support/NewlineCharacters.h"

#include <algorithm>
#include <fnmatch.h>

namespace tarnova {
namespace {

// The backslash counts as well because fnmatch, called without flags, reads it as an escape, so
// such a pattern cannot be compared literally.
bool hasWildcard(const QString& pattern)
{
    for (QChar c : pattern)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            return true;
    return false;
}

bool fnmatches(const QByteArray& pattern, const QString& identifier)
{
    // With no flags set, an asterisk matches any run of characters, dots included: com.example.*
    // accepts com.example.tool.core. An fnmatch error is non-zero too and counts as no match.
    return ::fnmatch(pattern.constData(), identifier.toUtf8().constData(), 0) == 0;
}

// Patterns sorted into those that name one package and those fnmatch must
// judge, so that most matches are a set lookup.
struct PatternSet {
    QSet<QString> literals;
    QList<QByteArray> wildcards;

    void add(const QString& pattern)
    {
        if (hasWildcard(pattern))
            wildcards.append(pattern.toUtf8());
        else
            literals.insert(pattern);
    }
    bool matches(const QString& identifier) const
    {
        if (literals.contains(identifier))
            return true;
        return std::any_of(wildcards.begin(), wildcards.end(),
                           [&](const QByteArray& pattern) { return fnmatches(pattern, identifier); });
    }
};

// The first path piece of a receipt's file line that names an application bundle.
std::optional<QString> applicationNameInFileLine(QStringView line)
{
    // Reading from the left finds the outermost bundle: Applications/Foo.app/Contents/Helper.app
    // gives Foo.app, and the nested helper is ignored.
    for (QStringView piece : line.tokenize(u'/', Qt::SkipEmptyParts))
        if (piece.endsWith(QLatin1String(".app")))
            return piece.toString();
    return std::nullopt;
}

bool isWordCharacter(char32_t c)
{
    // Combining marks count as part of a word, so an accent stored as a separate character does
    // not split the word it belongs to.
    const QChar::Category category = QChar::category(c);
    return QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing
        || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

} // namespace

// The path is captured by value because the stored query outlives the constructor's argument.
PackageReceiptResolver::PackageReceiptResolver(const QString& pkgutilPath)
    : query_([pkgutilPath](const QStringList& arguments) { return runPkgutil(pkgutilPath, arguments); })
{
}

PackageReceiptResolver::PackageReceiptResolver(Query query) : query_(std::move(query)) {}

std::optional<QString> PackageReceiptResolver::runPkgutil(const QString& pkgutilPath, const QStringList& arguments)
{
    const std::optional<ToolRunResult> result = runToolSynchronously(pkgutilPath, arguments);
    // Output printed before a non-zero exit is dropped, so a partial listing is never taken for a
    // full one.
    if (!result || result->terminationStatus != 0)
        return std::nullopt;
    return result->output;
}

QSet<QString> PackageReceiptResolver::nameWords(const QString& name)
{
    QSet<QString> words;
    const QString lower = name.toLower();
    QString word;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char32_t scalar = lower.at(i).unicode();
        qsizetype width = 1;
        // A surrogate pair is joined before its category is looked up, since half a pair is not a
        // letter. An unpaired half is tested by itself and ends the word.
        if (lower.at(i).isHighSurrogate() && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            width = 2;
        }
        if (isWordCharacter(scalar)) {
            word += QStringView(lower).mid(i, width);
        } else if (!word.isEmpty()) {
            words.insert(word);
            word.clear();
        }
        // The loop adds one more step itself, so a pair advances by two units in total.
        i += width - 1;
    }
    // A word that reaches the end of the name has no separator after it to store it.
    if (!word.isEmpty())
        words.insert(word);
    return words;
}

QSet<QString> PackageReceiptResolver::preReleaseMarkers(const QString& name)
{
    static const QSet<QString> markers{
        QStringLiteral("alpha"),   QStringLiteral("beta"),    QStringLiteral("canary"),  QStringLiteral("dev"),
        QStringLiteral("developer"), QStringLiteral("nightly"), QStringLiteral("preview"), QStringLiteral("rc"),
    };
    // Whole words are compared, so "Betamax" holds no marker while "Foo Beta" does.
    QSet<QString> found = nameWords(name);
    return found.intersect(markers);
}

bool PackageReceiptResolver::matchesAppNameCandidate(const QString& name, const QStringList& candidates,
                                                     bool ignoreMarkers)
{
    const QSet<QString> words = nameWords(name);
    const QSet<QString> markers = preReleaseMarkers(name);
    for (const QString& candidate : candidates) {
        // Word containment alone would let Foo Beta.app pass for Foo.app, so differing marker sets
        // rule the candidate out first. With ignoreMarkers set, that pair is accepted.
        if (!ignoreMarkers && preReleaseMarkers(candidate) != markers)
            continue;
        const QSet<QString> candidateWords = nameWords(candidate);
        // One word set must lie wholly within the other. Foo.app fits Foo Viewer.app, but Foo
        // Reader.app does not, as each has a word the other lacks.
        if (candidateWords.contains(words) || words.contains(candidateWords))
            return true;
    }
    return false;
}

qint64 PackageReceiptResolver::nameScore(const QString& name, const QString& displayName, bool isNameOnDisk)
{
    const QSet<QString> words = nameWords(name);
    const QSet<QString> displayWords = nameWords(displayName);
    qint64 similarity;
    // For Foo.app the words are foo and app. Against the display name "Foo" they hold one extra
    // word, giving 80 - 1 = 79, or 1079 with the bonus. Against "Foo Bar" neither set holds the
    // other and one word is shared, giving 10.
    if (words == displayWords)
        similarity = 100;
    else if (words.contains(displayWords))
        similarity = 80 - (words.size() - displayWords.size());
    else if (displayWords.contains(words))
        similarity = 60 - (displayWords.size() - words.size());
    else
        similarity = 10 * QSet<QString>(words).intersect(displayWords).size();
    return (isNameOnDisk ? 1000 : 0) + similarity;
}

bool PackageReceiptResolver::receiptMatchesPatterns(const QString& identifier, const QStringList& patterns)
{
    // Each pattern goes through fnmatch, including those without wildcards; the set lookup of
    // PatternSet is not used here.
    for (const QString& pattern : patterns)
        if (fnmatches(pattern.toUtf8(), identifier))
            return true;
    return false;
}

QList<PackageInstallationCandidate>
PackageReceiptResolver::buildCandidates(const QList<PackageCaskSignature>& packageSignatures,
                                        const QSet<QString>& matchedIdentifiers,
                                        const QHash<QString, QString>& fileLists,
                                        const QSet<QString>& detectedApplicationNames,
                                        const QSet<QString>& homebrewInstalledTokens)
{
    QList<PackageInstallationCandidate> candidates;
    for (const PackageCaskSignature& signature : packageSignatures) {
        const bool isHomebrewInstalled = homebrewInstalledTokens.contains(signature.token);

        PatternSet patterns;
        for (const QString& pattern : signature.receiptPatterns)
            patterns.add(pattern);
        QStringList identifiers;
        // matchedIdentifiers covers the patterns of all casks together, so each cask has to pick
        // out its own packages again.
        for (const QString& identifier : matchedIdentifiers)
            if (patterns.matches(identifier))
                identifiers.append(identifier);
        if (identifiers.isEmpty())
            continue;

        QSet<QString> namesOnDisk;
        // Once one of the cask's packages is installed, a name the cask lists needs only to be
        // detected; no file list has to mention it.
        for (const QString& name : signature.appNameCandidates)
            if (detectedApplicationNames.contains(name))
                namesOnDisk.insert(name);

        QSet<QString> names = namesOnDisk;
        for (const QString& identifier : identifiers) {
            const auto fileList = fileLists.constFind(identifier);
            if (fileList == fileLists.cend())
                continue;
            for (QStringView line : nonEmptyLines(*fileList)) {
                const std::optional<QString> name = applicationNameInFileLine(line);
                // File lists repeat a bundle for many of its files, so known names are passed over
                // before the costlier word comparison. A name must also be detected and fit a
                // listed candidate. For a cask that Homebrew installed, differing pre-release
                // markers do not matter.
                if (name && !names.contains(*name) && detectedApplicationNames.contains(*name)
                    && matchesAppNameCandidate(*name, signature.appNameCandidates, isHomebrewInstalled))
                    names.insert(*name);
            }
        }
        if (names.isEmpty())
            continue;

        // The names are not empty here, so the lowest value is always replaced by a real score.
        // The candidate gets the score of its best name, not a sum.
        qint64 score = std::numeric_limits<qint64>::min();
        for (const QString& name : names)
            score = std::max(score, nameScore(name, signature.displayName, namesOnDisk.contains(name)));
        candidates.append({signature, names, score, isHomebrewInstalled});
    }
    return candidates;
}

QHash<QString, ExternalPackageInstallation>
PackageReceiptResolver::externalPackageInstallations(const QList<PackageCaskSignature>& packageSignatures,
                                                     const QSet<QString>& detectedApplicationNames,
                                                     const QSet<QString>& homebrewInstalledTokens) const
{
    QHash<QString, ExternalPackageInstallation> installations;
    if (packageSignatures.isEmpty() || !query_)
        return installations;
    const std::optional<QString> packages = query_({QStringLiteral("--pkgs")});
    if (!packages)
        return installations;

    // Pooling the patterns of all casks means a package wanted by several of them has its files
    // queried once.
    PatternSet everyPattern;
    for (const PackageCaskSignature& signature : packageSignatures)
        for (const QString& pattern : signature.receiptPatterns)
            everyPattern.add(pattern);

    QSet<QString> matchedIdentifiers;
    for (QStringView line : nonEmptyLines(*packages)) {
        const QString identifier = line.toString();
        if (everyPattern.matches(identifier))
            matchedIdentifiers.insert(identifier);
    }

    QHash<QString, QString> fileLists;
    // A package whose query fails gets no entry, and buildCandidates then passes over it.
    for (const QString& identifier : matchedIdentifiers)
        if (std::optional<QString> files = query_({QStringLiteral("--files"), identifier}))
            fileLists.insert(identifier, *std::move(files));

    QList<PackageInstallationCandidate> candidates = buildCandidates(
        packageSignatures, matchedIdentifiers, fileLists, detectedApplicationNames, homebrewInstalledTokens);
    // Names are handed out greedily below, so this order settles conflicts: Homebrew's casks, then
    // the higher score, then the shorter token, then the lesser one in string order. With equal
    // scores, foo comes before foo-beta.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PackageInstallationCandidate& a, const PackageInstallationCandidate& b) {
                         if (a.isHomebrewInstalled != b.isHomebrewInstalled)
                             return a.isHomebrewInstalled;
                         if (a.score != b.score)
                             return a.score > b.score;
                         if (a.signature.token.size() != b.signature.token.size())
                             return a.signature.token.size() < b.signature.token.size();
                         return a.signature.token < b.signature.token;
                     });

    QSet<QString> claimed;
    for (const PackageInstallationCandidate& candidate : candidates) {
        QStringList names;
        // Only names still free are taken. If an earlier candidate took A.app and B.app, one with
        // B.app and C.app gets just C.app, and one with B.app alone gets no entry.
        for (const QString& name : candidate.appBundleNames)
            if (!claimed.contains(name))
                names.append(name);
        if (names.isEmpty())
            continue;
        // A set has no fixed iteration order. Sorting gives the same list on each run, which
        // matters because ExternalPackageInstallation compares and hashes its names in order.
        std::sort(names.begin(), names.end());
        claimed.unite(QSet<QString>(names.begin(), names.end()));
        installations.insert(candidate.signature.token, {names});
    }
    return installations;
}

} // namespace tarnova
