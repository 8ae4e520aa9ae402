#pragma once

// Found applications written down for tests that start from a scan's findings.

#include "installed/DetectedApplication.h"

#include <optional>

namespace tarnova::test {

struct AppOptions {
    std::optional<QString> identifier = std::nullopt;
    std::optional<QString> version = std::nullopt;
    bool direct = true;
    bool fromStore = false;
    std::optional<QDateTime> installedAt = std::nullopt;
};

// An application at the path, placed by hand directly in an application
// folder unless the options say otherwise.
inline DetectedApplication app(const QString& path, const AppOptions& options = {})
{
    DetectedApplication application;
    application.url = path;
    application.bundleName = path.section(QLatin1Char('/'), -1);
    application.bundleIdentifier = options.identifier;
    application.version = options.version;
    application.isDirectlyInApplicationDirectory = options.direct;
    application.isMacAppStore = options.fromStore;
    application.installedAt = options.installedAt;
    return application;
}

} // namespace tarnova::test
