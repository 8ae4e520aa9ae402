#include "CaskAdoptionPlan.h"

namespace tarnova {

QString rawValue(CaskAdoptionVersionRelationship relationship)
{
    switch (relationship) {
    case CaskAdoptionVersionRelationship::same: return QStringLiteral("same");
    case CaskAdoptionVersionRelationship::homebrewNewer: return QStringLiteral("homebrew-newer");
    case CaskAdoptionVersionRelationship::homebrewOlder: return QStringLiteral("homebrew-older");
    case CaskAdoptionVersionRelationship::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<CaskAdoptionVersionRelationship> caskAdoptionVersionRelationshipFromRaw(QStringView raw)
{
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

size_t qHash(CaskAdoptionArtifact value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionVersionRelationship value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionOperation value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionExecution value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }
size_t qHash(CaskAdoptionIntent value, size_t seed) { return ::qHash(static_cast<int>(value), seed); }

} // namespace tarnova
