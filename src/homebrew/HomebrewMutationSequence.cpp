/*
 * Flattens an adoption's plan and permission evidence into string tags that label a crash report.
 */
#include "HomebrewMutationSequence.h"

namespace tarnova {

StringDictionary HomebrewMutationContext::crashReportTags() const
{
    StringDictionary tags;
    // The tags below dereference the plan, so evidence held without one is left out too.
    if (!adoptionPlan)
        return tags;
    tags.insert(QStringLiteral("brew.adoption_relationship"), rawValue(adoptionPlan->versionRelationship));
    tags.insert(QStringLiteral("brew.adoption_execution"), rawValue(adoptionPlan->execution));
    if (permissionEvidence)
        tags.insert(QStringLiteral("brew.permission_evidence"), AppManagementPermission::rawValue(*permissionEvidence));
    return tags;
}

} // namespace tarnova
