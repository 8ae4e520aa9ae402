#pragma once

#include "catalog/Cask.h"

#include <QHashFunctions>
#include <QString>
#include <functional>
#include <optional>

namespace tarnova {

// What was found installed by other means.
enum class CaskAdoptionArtifact { applicationBundle, packageInstaller };

// How Homebrew's version relates to the installed one.
enum class CaskAdoptionVersionRelationship { same, homebrewNewer, homebrewOlder, unknown };

// What adoption does to the version.
enum class CaskAdoptionOperation { adopt, updateAndAdopt, downgradeAndAdopt };

// How Homebrew carries the adoption out.
enum class CaskAdoptionExecution { adoptApplication, replaceApplication, installPackage, replacePackage };

// Why an adoption was asked for.
enum class CaskAdoptionIntent {
    // The plan as the local-state resolver made it.
    planned,
    // The user asked to replace the existing copy with Homebrew's.
    replacement,
};

// "same", "homebrew-newer", "homebrew-older", "unknown".
QString rawValue(CaskAdoptionVersionRelationship relationship);
std::optional<CaskAdoptionVersionRelationship> caskAdoptionVersionRelationshipFromRaw(QStringView raw);
// "adopt-application", "replace-application", "install-package", "replace-package".
QString rawValue(CaskAdoptionExecution execution);
std::optional<CaskAdoptionExecution> caskAdoptionExecutionFromRaw(QStringView raw);

size_t qHash(CaskAdoptionArtifact value, size_t seed = 0);
size_t qHash(CaskAdoptionVersionRelationship value, size_t seed = 0);
size_t qHash(CaskAdoptionOperation value, size_t seed = 0);
size_t qHash(CaskAdoptionExecution value, size_t seed = 0);
size_t qHash(CaskAdoptionIntent value, size_t seed = 0);

// How a cask installed by other means would be adopted by Homebrew.
struct CaskAdoptionPlan {
    CaskAdoptionArtifact artifact = CaskAdoptionArtifact::applicationBundle;
    CaskAdoptionVersionRelationship versionRelationship = CaskAdoptionVersionRelationship::unknown;
    CaskAdoptionOperation operation = CaskAdoptionOperation::adopt;
    CaskAdoptionExecution execution = CaskAdoptionExecution::adoptApplication;
    // Version of the copy on disk; absent when it has none.
    std::optional<QString> installedVersion;
    // The version Homebrew would install (the cask's normalised version).
    QString homebrewVersion;
    // A Homebrew-installed cask in this one's conflicts that blocks the adoption.
    std::optional<QString> blockingInstalledCask;

    bool operator==(const CaskAdoptionPlan&) const = default;

    // The plan for a copy found on disk: the relationship follows from
    // comparing the installed version (first) with Homebrew's, the operation
    // from the relationship, the execution from the artifact and the
    // relationship. No installed version, or one that cannot be compared,
    // gives an unknown relationship and a plain adoption.
    static CaskAdoptionPlan make(CaskAdoptionArtifact artifact, const std::optional<QString>& installedVersion,
                                 const QString& homebrewVersion,
                                 const std::optional<QString>& blockingInstalledCask);
};

// The first, in text order, of the cask's conflicts that Homebrew has installed.
std::optional<QString> blockingInstalledCask(const Cask& cask,
                                             const std::function<bool(const QString&)>& isHomebrewInstalled);

// One adoption as the operations ask for it.
struct CaskAdoptionRequest {
    Cask cask;
    CaskAdoptionIntent intent = CaskAdoptionIntent::planned;
    CaskAdoptionPlan plan;

    bool operator==(const CaskAdoptionRequest&) const = default;

    // A request for the plan; a replacement always replaces the copy on disk,
    // whatever the versions.
    static CaskAdoptionRequest make(const Cask& cask, CaskAdoptionIntent intent, CaskAdoptionPlan plan);
};

} // namespace tarnova
