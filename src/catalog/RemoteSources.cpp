#include "RemoteSources.h"

#include "support/UserDefaults.h"

namespace tarnova::RemoteSources {
namespace {

QString setting(const QString& key, const QString& fallback)
{
    const std::optional<QString> stored = UserDefaults::standard().stringValue(key);
    return stored && !stored->isEmpty() ? *stored : fallback;
}

} // namespace

QUrl homebrewAPIBaseURL()
{
    return QUrl(setting(homebrewAPIBaseURLKey, QStringLiteral("https://formulae.brew.sh")));
}

QString metadataReleaseAssetBaseURL()
{
    return setting(metadataReleaseAssetBaseURLKey,
                   QStringLiteral("https://github.com/tarnova/vorlance/releases/latest/download/"));
}

QString iconMirrorBaseURL()
{
    return setting(iconMirrorBaseURLKey, QStringLiteral("https://cdn.tarnova.app/vorlance/icons/"));
}

QString iconRepositoryBaseURL()
{
    return setting(iconRepositoryBaseURLKey,
                   QStringLiteral("https://raw.githubusercontent.com/tarnova/vorlance/icons/"));
}

QString fallbackIconArchiveBaseURL()
{
    return setting(fallbackIconArchiveBaseURLKey,
                   QStringLiteral("https://github.com/tarnova/app-icons/releases/download/cask-"));
}

} // namespace tarnova::RemoteSources
