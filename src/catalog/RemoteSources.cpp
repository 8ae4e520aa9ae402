#include "RemoteSources.h"

#include "support/UserDefaults.h"

namespace tarnova::RemoteSources {
namespace {

QString setting(const QString& key, const QString& fallback = {})
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(key);
    return stored && !stored->isEmpty() ? *stored : fallback;
}

} // namespace

QUrl homebrewAPIBaseURL()
{
    return QUrl(setting(homebrewAPIBaseURLKey, QStringLiteral("https://formulae.brew.sh")));
}

// The makers' sources have no default: an address under a name this project
// does not hold would let whoever registers it serve metadata (which decides
// what a cask owns) and icons to every user.
QString metadataReleaseAssetBaseURL()
{
    return setting(metadataReleaseAssetBaseURLKey);
}

QString iconMirrorBaseURL()
{
    return setting(iconMirrorBaseURLKey);
}

QString iconRepositoryBaseURL()
{
    return setting(iconRepositoryBaseURLKey);
}

QString fallbackIconArchiveBaseURL()
{
    return setting(fallbackIconArchiveBaseURLKey);
}

} // namespace tarnova::RemoteSources
