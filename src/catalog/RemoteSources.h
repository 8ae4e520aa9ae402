#pragma once

#include <QString>
#include <QUrl>

namespace tarnova {

// Base addresses of the remote sources the catalogue reads. Each is a user
// default so that local runs and tests can point them at another server;
// the defaults are the public origins.
namespace RemoteSources {

// User-default keys.
inline const QString homebrewAPIBaseURLKey = QStringLiteral("homebrewAPIBaseURL");
inline const QString metadataReleaseAssetBaseURLKey = QStringLiteral("metadataReleaseAssetBaseURL");
inline const QString iconMirrorBaseURLKey = QStringLiteral("iconMirrorBaseURL");
inline const QString iconRepositoryBaseURLKey = QStringLiteral("iconRepositoryBaseURL");
inline const QString fallbackIconArchiveBaseURLKey = QStringLiteral("fallbackIconArchiveBaseURL");

// The Homebrew JSON API origin ("/api/cask.json" is appended).
QUrl homebrewAPIBaseURL();
// The download folder of the latest release of the makers' metadata
// ("categories.json" and "added_dates.json" are appended); ends with "/".
QString metadataReleaseAssetBaseURL();
// Icon sources: the token and ".png" are appended to the first two, the
// token and "/AppIcon.png" to the archive, whose value ends with "cask-".
QString iconMirrorBaseURL();
QString iconRepositoryBaseURL();
QString fallbackIconArchiveBaseURL();

} // namespace RemoteSources
} // namespace tarnova
