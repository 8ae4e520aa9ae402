/*
 * Each stanza builder sets the one key that names its kind and the fields it takes arguments for,
 * leaving the rest at their defaults. A test lists the stanzas it needs and passes them to cask(),
 * which makes the entry.
 */
#pragma once

// Catalogue entries for the installed-software tests, built from the parts
// of the artifacts that the scans read.

#include "catalog/Cask.h"

#include <optional>

namespace tarnova::test {

inline ArtifactStanza appStanza(QStringList appNames)
{
    ArtifactStanza stanza;
    stanza.keys = {QStringLiteral("app")};
    stanza.appNames = std::move(appNames);
    return stanza;
}

inline ArtifactStanza binaryStanza(QStringList binaryNames)
{
    ArtifactStanza stanza;
    stanza.keys = {QStringLiteral("binary")};
    stanza.binaryNames = std::move(binaryNames);
    return stanza;
}

// Carries no package identifiers; those are given through uninstallStanza().
inline ArtifactStanza pkgStanza()
{
    ArtifactStanza stanza;
    stanza.keys = {QStringLiteral("pkg")};
    return stanza;
}

inline ArtifactStanza uninstallStanza(QStringList packageIdentifiers, QStringList quitIdentifiers = {},
                                      QStringList deletedAppNames = {})
{
    ArtifactStanza stanza;
    stanza.keys = {QStringLiteral("uninstall")};
    stanza.packageIdentifiers = std::move(packageIdentifiers);
    stanza.applicationBundleIdentifiers = std::move(quitIdentifiers);
    stanza.deletedAppNames = std::move(deletedAppNames);
    return stanza;
}

// The artifacts are optional, so a test can tell an entry without artifacts (std::nullopt) from
// one whose list is empty.
inline Cask cask(const QString& token, QStringList names, std::optional<QList<ArtifactStanza>> artifacts,
                 const QString& version = QStringLiteral("1.0"))
{
    Cask result;
    result.token = token;
    result.name = std::move(names);
    result.version = version;
    result.artifacts = std::move(artifacts);
    return result;
}

} // namespace tarnova::test
