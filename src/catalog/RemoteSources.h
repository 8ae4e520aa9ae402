#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace tarnova {

// Base addresses of the remote sources the catalogue reads. Each is a user
// default so that local runs, tests and deployments can point them at a
// server. Only the Homebrew JSON API has a default; the makers' metadata and
// icon sources are unset until a deployment that hosts them names them, and
// nothing is requested from an unset source.
namespace RemoteSources {

// User-default keys.
inline const QString homebrewAPIBaseURLKey = QStringLiteral("homebrewAPIBaseURL");
inline const QString metadataReleaseAssetBaseURLKey = QStringLiteral("metadataReleaseAssetBaseURL");
inline const QString iconMirrorBaseURLKey = QStringLiteral("iconMirrorBaseURL");
inline const QString iconRepositoryBaseURLKey = QStringLiteral("iconRepositoryBaseURL");
inline const QString fallbackIconArchiveBaseURLKey = QStringLiteral("fallbackIconArchiveBaseURL");

// How long a catalogue, install-count or icon transfer may go without any
// progress before it fails; Qt sets no limit of its own.
inline constexpr std::chrono::milliseconds transferTimeout = std::chrono::seconds(60);

// The Homebrew JSON API origin ("/api/cask.json" is appended).
QUrl homebrewAPIBaseURL();
// The download folder of the latest release of the makers' metadata
// ("categories.json" and "added_dates.json" are appended); ends with "/".
// Empty unless set.
QString metadataReleaseAssetBaseURL();
// Icon sources: the token and ".png" are appended to the first two, the
// token and "/AppIcon.png" to the archive, whose value ends with "cask-".
// Each is empty unless set.
QString iconMirrorBaseURL();
QString iconRepositoryBaseURL();
QString fallbackIconArchiveBaseURL();

} // namespace RemoteSources
} // namespace tarnova
