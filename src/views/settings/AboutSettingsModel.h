#pragma once

#include "views/design/WebPageOpening.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tarnova {

// The keys of an information dictionary that name the version.
inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
inline const QString buildVersionKey = QStringLiteral("CFBundleVersion");

// "Version <short version> (<build>)" from an information dictionary; a value
// that is missing or not text, or no dictionary at all, shows as an em dash.
QString versionText(const std::optional<QVariantMap>& info);
// This program's information dictionary: its version and, when the build
// was given one, its build number.
QVariantMap applicationInfoDictionary();

// The About pane: the version, the source repository and where to report a
// bug. Links open only as web addresses.
class AboutSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window's model")
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString repositoryAddress READ repositoryAddress CONSTANT)
public:
    AboutSettingsModel(std::optional<QVariantMap> info, QUrl repositoryURL, QUrl issueReportURL,
                       std::shared_ptr<WebPageOpening> webPages, QObject* parent = nullptr);

    QString versionText() const { return tarnova::versionText(info_); }
    // Shown as the link's label.
    QString repositoryAddress() const { return repositoryURL_.toString(); }

    Q_INVOKABLE void openRepository();
    Q_INVOKABLE void openIssueReport();

private:
    std::optional<QVariantMap> info_;
    QUrl repositoryURL_;
    QUrl issueReportURL_;
    std::shared_ptr<WebPageOpening> webPages_;
};

} // namespace tarnova
