/*
 * Finds, for applications that Homebrew did not install, the one cask each corresponds to.
 * externalApplicationOwners() narrows in passes: it gathers the names held by installed casks,
 * keeps the applications outside them, files the remaining signatures by name, then compares
 * bundle identifiers. Names meet only in the form foldedApplicationName() gives, so both sides
 * have to go through it. The last two functions compare identifiers by their first two parts and
 * share no state with the rest.
 */
#include "ApplicationOwnershipResolver.h"

#include <QSet>

namespace tarnova {

// Café.app decomposes, loses its accent and folds to cafe.app, the same as CAFE.app on the ASCII
// path.
QString foldedApplicationName(const QString& name)
{
    // Most names are plain ASCII, where folding is lower-casing.
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return name.toLower();

    // Decomposing splits every accented letter into its base and combining
    // marks; dropping the marks leaves the base letters to fold.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // A character outside the basic plane takes two units. Its category comes from the pair,
        // as a lone half is not a mark and would be kept.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (QChar::category(scalar) != QChar::Mark_NonSpacing)
                bare.append(c).append(decomposed.at(i + 1));
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            bare.append(c);
        }
    }
    return bare.toCaseFolded();
}

QHash<QString, DetectedApplication>
ApplicationOwnershipResolver::externalApplicationOwners(const QList<ApplicationCaskSignature>& applicationSignatures,
                                                       const QList<DetectedApplication>& detectedApplications,
                                                       const QHash<QString, LocalCaskInstallation>& installedCasks) const
{
    QHash<QString, DetectedApplication> owners;
    if (applicationSignatures.isEmpty())
        return owners;

    // Names that Homebrew's own installations hold, by their receipts or by
    // their casks' catalogue entries (the first signature of a token counts).
    QSet<QString> claimedNames;
    for (const LocalCaskInstallation& installation : installedCasks)
        for (const QString& name : installation.appBundleNames)
            claimedNames.insert(foldedApplicationName(name));
    QSet<QString> signedTokens;
    for (const ApplicationCaskSignature& signature : applicationSignatures) {
        if (!installedCasks.contains(signature.token) || signedTokens.contains(signature.token))
            continue;
        signedTokens.insert(signature.token);
        for (const QString& name : signature.appBundleNames)
            claimedNames.insert(foldedApplicationName(name));
    }

    // The applications that can have an owner, by folded name; only the
    // signatures under one of those names are filed.
    QList<std::pair<const DetectedApplication*, QString>> eligible;
    QSet<QString> eligibleNames;
    for (const DetectedApplication& application : detectedApplications) {
        if (application.isMacAppStore || !application.isDirectlyInApplicationDirectory)
            continue;
        if (!application.bundleIdentifier || application.bundleIdentifier->isEmpty())
            continue;
        QString name = foldedApplicationName(application.bundleName);
        if (claimedNames.contains(name))
            continue;
        // Copied into the set before the move below empties it.
        eligibleNames.insert(name);
        // Points into detectedApplications, which outlives the lists of this call.
        eligible.append({&application, std::move(name)});
    }
    if (eligible.isEmpty())
        return owners;

    // Filed once, so that each application looks at the signatures of its own name and not at the
    // whole catalogue.
    QHash<QString, QList<const ApplicationCaskSignature*>> signaturesByName;
    for (const ApplicationCaskSignature& signature : applicationSignatures) {
        for (const QString& name : signature.appBundleNames) {
            QString folded = foldedApplicationName(name);
            if (eligibleNames.contains(folded) && !installedCasks.contains(signature.token))
                signaturesByName[std::move(folded)].append(&signature);
        }
    }

    for (const auto& [applicationPointer, name] : eligible) {
        const DetectedApplication& application = *applicationPointer;
        const auto candidates = signaturesByName.constFind(name);
        if (candidates == signaturesByName.cend())
            continue;

        const ApplicationCaskSignature* match = nullptr;
        int matches = 0;
        for (const ApplicationCaskSignature* signature : *candidates) {
            for (const QString& identifier : signature->bundleIdentifiers) {
                if (identifier.compare(*application.bundleIdentifier, Qt::CaseInsensitive) == 0) {
                    match = signature;
                    ++matches;
                    // Counts the signature once, even if it lists the same identifier in two
                    // spellings.
                    break;
                }
            }
        }
        // Two signatures with the same name and identifier give 2, and the application gets no
        // owner rather than a guess. If two applications match one token, the later replaces the
        // earlier.
        if (matches == 1)
            owners.insert(match->token, application);
    }
    return owners;
}

std::optional<QString> bundleIdentifierVendorPrefix(const QString& bundleIdentifier)
{
    // com.Example.Editor gives com.example; Editor alone has one piece and gives nothing. Empty
    // pieces are skipped, so com..example still gives com.example.
    const QStringList pieces = bundleIdentifier.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces.at(0) + QLatin1Char('.') + pieces.at(1);
}

bool matchesBundleIdentifierVendor(const QString& bundleIdentifier, const QStringList& candidates)
{
    const std::optional<QString> vendor = bundleIdentifierVendorPrefix(bundleIdentifier);
    // Needed before the loop: two absent prefixes compare equal, so a candidate without one would
    // otherwise match.
    if (!vendor)
        return false;
    for (const QString& candidate : candidates)
        if (bundleIdentifierVendorPrefix(candidate) == vendor)
            return true;
    return false;
}

} // namespace tarnova
