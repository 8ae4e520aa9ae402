#pragma once

#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tarnova {

// One application bundle found on disk.
struct DetectedApplication {
    // Absolute path of the bundle.
    QString url;
    // Last path component, with its ".app" extension.
    QString bundleName;
    std::optional<QString> bundleIdentifier;
    std::optional<QString> version;
    bool isMacAppStore = false;
    // Directly inside a scanned application folder rather than deeper.
    bool isDirectlyInApplicationDirectory = false;
    std::optional<QDateTime> installedAt;
    std::optional<QDateTime> lastUpdatedAt;

    bool operator==(const DetectedApplication&) const = default;
};

size_t qHash(const DetectedApplication& application, size_t seed = 0);

// Bundle names of the applications placed by hand (not from the App Store)
// directly in an application folder.
QSet<QString> externalAppNames(const QList<DetectedApplication>& applications);
// Bundle names of every application not from the App Store, wherever it lies.
QSet<QString> nonMacAppStoreAppNames(const QList<DetectedApplication>& applications);
// Bundle names of every App Store application.
QSet<QString> macAppStoreAppNames(const QList<DetectedApplication>& applications);
// The identifiers of the App Store applications filed under their bundle
// names; an application without identifier adds no entry.
QHash<QString, QSet<QString>> macAppStoreBundleIdentifiers(const QList<DetectedApplication>& applications);

} // namespace tarnova
