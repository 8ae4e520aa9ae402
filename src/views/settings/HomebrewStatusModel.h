#pragma once

#include "views/design/WebPageOpening.h"
#include "views/settings/HomebrewLocationSettingsModel.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tarnova {

class LocalHomebrewService;

// The Homebrew row: "Installed (<version>)" while a version is known, else "Not Found".
QString brewStatusText(const std::optional<QString>& brewVersion);
// The Last Scan row: the scan time in the locale's abbreviated date and short time, else "Never".
QString lastScanText(const std::optional<QDateTime>& scannedAt, const QLocale& locale = QLocale(),
                     const QTimeZone& timeZone = QTimeZone::systemTimeZone());

// What the Homebrew pane shows of the local Homebrew service: whether `brew`
// was found and in which version, the machine's architecture, what the last
// scan found, and the location model, which it reloads whenever the stored
// prefix changes.
class HomebrewStatusModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window's model")
    Q_PROPERTY(bool brewFound READ brewFound NOTIFY brewVersionChanged)
    Q_PROPERTY(QString brewStatusText READ brewStatusText NOTIFY brewVersionChanged)
    Q_PROPERTY(QString architectureText READ architectureText CONSTANT)
    Q_PROPERTY(int installedCaskCount READ installedCaskCount NOTIFY installationSnapshotChanged)
    Q_PROPERTY(QString installedCaskCountText READ installedCaskCountText NOTIFY installationSnapshotChanged)
    Q_PROPERTY(QString lastScanText READ lastScanText NOTIFY installationSnapshotChanged)
    // The title of the button that opens the Homebrew website, naming the site.
    Q_PROPERTY(QString websiteButtonTitle READ websiteButtonTitle CONSTANT)
    Q_PROPERTY(tarnova::HomebrewLocationSettingsModel* location READ location CONSTANT)
public:
    HomebrewStatusModel(LocalHomebrewService& localHomebrew, HomebrewHost host,
                        std::shared_ptr<WebPageOpening> webPages,
                        std::shared_ptr<const FileManager> fileManager = FileManager::sharedDefaultManager(),
                        QObject* parent = nullptr);

    bool brewFound() const;
    QString brewStatusText() const;
    QString architectureText() const;
    int installedCaskCount() const;
    // Plain decimal digits, whatever the locale.
    QString installedCaskCountText() const { return QString::number(installedCaskCount()); }
    QString lastScanText() const;
    QString websiteButtonTitle() const;
    HomebrewLocationSettingsModel* location() const { return location_; }

    // The pane came into view: show what is stored now.
    void shown();
    Q_INVOKABLE void openHomebrewWebsite();

Q_SIGNALS:
    void brewVersionChanged();
    void installationSnapshotChanged();

private:
    LocalHomebrewService& localHomebrew_;
    HomebrewHost host_;
    std::shared_ptr<WebPageOpening> webPages_;
    HomebrewLocationSettingsModel* location_;
};

} // namespace tarnova
