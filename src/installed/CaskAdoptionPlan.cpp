/*
 * Builds the plan for taking over a copy found on disk, and the request that carries it.
 * CaskAdoptionPlan::make runs as a chain: version comparison, then relationship and operation,
 * then execution. CaskAdoptionRequest::make may afterwards overwrite the execution alone. A
 * blocking cask is only recorded in the plan; it changes none of the other fields. The raw texts
 * and the hashes stand apart from that chain.
 */
#include "CaskAdoptionPlan.h"

#include "VersionComparison.h"

namespace tarnova {

QString rawValue(CaskAdoptionVersionRelationship relationship)
{
    switch (relationship) {
    case CaskAdoptionVersionRelationship::same: return QStringLiteral("same");
    case CaskAdoptionVersionRelationship::homebrewNewer: return QStringLiteral("homebrew-newer");
    case CaskAdoptionVersionRelationship::homebrewOlder: return QStringLiteral("homebrew-older");
    case CaskAdoptionVersionRelationship::unknown: return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators; the result is then a null string, which the
    // parser below never compares against.
    return {};
}

std::optional<CaskAdoptionVersionRelationship> caskAdoptionVersionRelationshipFromRaw(QStringView raw)
{
    // Parsing goes through rawValue, so each spelling lives in one place. A new enumerator must
    // also join this list, or its text parses to nothing.
    for (auto relationship : {CaskAdoptionVersionRelationship::same, CaskAdoptionVersionRelationship::homebrewNewer,
                              CaskAdoptionVersionRelationship::homebrewOlder, CaskAdoptionVersionRelationship::unknown})
        if (raw == rawValue(relationship))
            return relationship;
    return std::nullopt;
}

QString rawValue(CaskAdoptionExecution execution)
{
    switch (execution) {
    case CaskAdoptionExecution::adoptApplication: return QStringLiteral("adopt-application");
    case CaskAdoptionExecution::replaceApplication: return QStringLiteral("replace-application");
    case CaskAdoptionExecution::installPackage: return QStringLiteral("install-package");
    case CaskAdoptionExecution::replacePackage: return QStringLiteral("replace-package");
    }
    return {};
}

std::optional<CaskAdoptionExecution> caskAdoptionExecutionFromRaw(QStringView raw)
{
    for (auto execution : {CaskAdoptionExecution::adoptApplication, CaskAdoptionExecution::replaceApplication,
                           CaskAdoptionExecution::installPackage, CaskAdoptionExecution::replacePackage})
        if (raw == rawValue(execution))
            return execution;
    return std::nullopt;
}

CaskAdoptionPlan CaskAdoptionPlan::make(CaskAdoptionArtifact artifact, const std::optional<QString>& installedVersion,
                                        const QString& homebrewVersion,
                                        const std::optional<QString>& blockingInstalledCask)
{
    using Relationship = CaskAdoptionVersionRelationship;
    std::optional<std::strong_ordering> comparison;
    // Without an installed version the optional stays empty. An empty optional equals none of the
    // three orderings, so every branch below is skipped and the unknown relationship with a plain
    // adoption stands.
    if (installedVersion)
        comparison = compareVersions(*installedVersion, homebrewVersion);

    Relationship relationship = Relationship::unknown;
    CaskAdoptionOperation operation = CaskAdoptionOperation::adopt;
    // If installed 1.2 compares as less than Homebrew's 1.3, the plan becomes homebrewNewer with
    // updateAndAdopt, and an application bundle then gets replaceApplication.
    if (comparison == std::strong_ordering::less) {
        relationship = Relationship::homebrewNewer;
        operation = CaskAdoptionOperation::updateAndAdopt;
    } else if (comparison == std::strong_ordering::equal) {
        relationship = Relationship::same;
    } else if (comparison == std::strong_ordering::greater) {
        relationship = Relationship::homebrewOlder;
        operation = CaskAdoptionOperation::downgradeAndAdopt;
    }

    CaskAdoptionExecution execution;
    if (artifact == CaskAdoptionArtifact::applicationBundle) {
        // An unknown relationship does not count as a difference, so a bundle without a comparable
        // version is adopted in place.
        const bool versionsDiffer = relationship == Relationship::homebrewNewer
            || relationship == Relationship::homebrewOlder;
        execution = versionsDiffer ? CaskAdoptionExecution::replaceApplication
                                   : CaskAdoptionExecution::adoptApplication;
    } else {
        // Here an unknown relationship falls on the other side: a package is replaced only when it
        // is known to be the same or newer than Homebrew's, and otherwise installed.
        const bool installedIsCurrent = relationship == Relationship::same
            || relationship == Relationship::homebrewOlder;
        execution = installedIsCurrent ? CaskAdoptionExecution::replacePackage
                                       : CaskAdoptionExecution::installPackage;
    }
    return {artifact, relationship, operation, execution, installedVersion, homebrewVersion, blockingInstalledCask};
}

std::optional<QString> blockingInstalledCask(const Cask& cask,
                                             const std::function<bool(const QString&)>& isHomebrewInstalled)
{
    if (!cask.conflictsWith || !cask.conflictsWith->cask)
        return std::nullopt;
    std::optional<QString> first;
    // Keeps the smallest installed token seen so far. The text comparison comes first, so the
    // callback is not asked about tokens that could not win: with b, a, c all installed, b is
    // taken, a replaces it, and c is skipped without a call.
    for (const QString& token : *cask.conflictsWith->cask)
        if ((!first || token < *first) && isHomebrewInstalled(token))
            first = token;
    return first;
}

CaskAdoptionRequest CaskAdoptionRequest::make(const Cask& cask, CaskAdoptionIntent intent, CaskAdoptionPlan plan)
{
    // Only the execution changes. Relationship and operation still describe the versions, so a
    // replacement of an equal version keeps same and adopt.
    if (intent == CaskAdoptionIntent::replacement)
        plan.execution = plan.artifact == CaskAdoptionArtifact::applicationBundle
            ? CaskAdoptionExecution::replaceApplication
            : CaskAdoptionExecution::replacePackage;
    return {cask, intent, std::move(plan)};
}

// The leading :: is needed: inside this namespace the overloads for the enums hide Qt's global
// one, and an int does not convert to an enum class.
size_t qHash(CaskAdoptionArtifact value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionVersionRelationship value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionOperation value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionExecution value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionIntent value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }

} // namespace tarnova
