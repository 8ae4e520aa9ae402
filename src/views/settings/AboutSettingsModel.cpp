/*
 * Supplies the About pane with its version line and its two links. The information dictionary, two
 * addresses and page opener are fixed at construction, and applicationInfoDictionary can build
 * that dictionary from the compiled-in version and build number. Opening either link goes through
 * openWebAddress.
 */
#include "AboutSettingsModel.h"

#include "views/settings/SystemSoftwareUpdater.h"

#include "support/Localizable.h"

namespace tarnova {

namespace {

QString textOrDash(const std::optional<QVariantMap>& info, const QString& key)
{
    const QVariant value = info ? info->value(key) : QVariant();
    // The stored type is tested, not converted: a build number held as the integer 42 shows as a
    // dash, the text "42" as itself.
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("\u2014");
}

} // namespace

QString versionText(const std::optional<QVariantMap>& info)
{
    return LocalizedStringResource::withArguments(QStringLiteral("Version %@ (%@)"),
                                                  {textOrDash(info, shortVersionKey), textOrDash(info, buildVersionKey)})
        .toString();
}

QVariantMap applicationInfoDictionary()
{
    QVariantMap info{{shortVersionKey, applicationVersionText()}};
    const QString build = QStringLiteral(TARNOVA_BUILD_NUMBER);
    // Without the key, versionText shows a dash between the parentheses; an inserted empty text
    // would leave them empty.
    if (!build.isEmpty())
        info.insert(buildVersionKey, build);
    return info;
}

AboutSettingsModel::AboutSettingsModel(std::optional<QVariantMap> info, QUrl repositoryURL, QUrl issueReportURL,
                                       std::shared_ptr<WebPageOpening> webPages, QObject* parent)
    : QObject(parent), info_(std::move(info)), repositoryURL_(std::move(repositoryURL)),
      issueReportURL_(std::move(issueReportURL)),
      webPages_(webPages ? std::move(webPages) : std::make_shared<SystemWebPageOpener>())
{
}

void AboutSettingsModel::openRepository()
{
    openWebAddress(*webPages_, repositoryURL_);
}

void AboutSettingsModel::openIssueReport()
{
    openWebAddress(*webPages_, issueReportURL_);
}

} // namespace tarnova
