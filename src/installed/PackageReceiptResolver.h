#pragma once

#include "InstallationCatalogRegistration.h"
#include "LocalCaskInstallation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnova {

// Reads the system's package receipts and decides which applications each
// package-installer cask left on this machine.
class PackageReceiptResolver {
public:
    // Asks the receipt tool: arguments in, standard output out, nothing when
    // the tool fails. Called from the scan's background thread.
    using Query = std::function<std::optional<QString>(const QStringList& arguments)>;

    static QString defaultPkgutilPath() { return QStringLiteral("/usr/sbin/pkgutil"); }

    // Runs the receipt tool at the given path.
    explicit PackageReceiptResolver(const QString& pkgutilPath = defaultPkgutilPath());
    explicit PackageReceiptResolver(Query query);

    // Standard output of the tool when it starts, exits with 0 and prints UTF-8.
    // Blocks until the tool exits.
    static std::optional<QString> runPkgutil(const QString& pkgutilPath, const QStringList& arguments);

    // Token to the applications its package left. Casks installed by Homebrew
    // are served first, so the names they take go to no other cask. Runs the
    // tool once for the installed packages and once per package that some
    // cask's patterns match; with no signatures it runs nothing.
    QHash<QString, ExternalPackageInstallation>
    externalPackageInstallations(const QList<PackageCaskSignature>& packageSignatures,
                                 const QSet<QString>& detectedApplicationNames,
                                 const QSet<QString>& homebrewInstalledTokens) const;

    // The candidates of the casks whose patterns match an installed package,
    // in signature order. `fileLists` holds the file list of each matched
    // package identifier that the tool gave one for.
    static QList<PackageInstallationCandidate>
    buildCandidates(const QList<PackageCaskSignature>& packageSignatures, const QSet<QString>& matchedIdentifiers,
                    const QHash<QString, QString>& fileLists, const QSet<QString>& detectedApplicationNames,
                    const QSet<QString>& homebrewInstalledTokens);

    // The name's words: lower-cased runs of letters and digits ("Name Beta.app"
    // gives name, beta, app).
    static QSet<QString> nameWords(const QString& name);
    // The name's words that mark a pre-release build ("beta", "nightly", ...).
    static QSet<QString> preReleaseMarkers(const QString& name);
    // The name fits one of the candidates: the same pre-release markers
    // (unless left out) and one word set holds the other.
    static bool matchesAppNameCandidate(const QString& name, const QStringList& candidates, bool ignoreMarkers);
    // How well a name fits the cask's display name, plus 1000 for a name the
    // cask itself lists.
    static qint64 nameScore(const QString& name, const QString& displayName, bool isNameOnDisk);
    // The package identifier matches a pattern: shell wildcards, case-sensitive.
    static bool receiptMatchesPatterns(const QString& identifier, const QStringList& patterns);

    const Query& query() const { return query_; }

private:
    Query query_;
};

} // namespace tarnova
