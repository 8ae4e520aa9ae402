#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

class LocalHomebrewService;
class UserDefaults;

// The General pane's two plain switches: whether the sidebar offers the
// Adopt Apps page ("showAdoptApps", on while never chosen), and whether an
// uninstall also removes the application's data (kept by the local
// Homebrew service, which shapes the uninstall command line from it).
class GeneralPreferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window's model")
    Q_PROPERTY(bool showAdoptApps READ showAdoptApps WRITE setShowAdoptApps NOTIFY showAdoptAppsChanged)
    Q_PROPERTY(bool zapOnUninstall READ zapOnUninstall WRITE setZapOnUninstall NOTIFY zapOnUninstallChanged)
public:
    static inline const QString showAdoptAppsKey = QStringLiteral("showAdoptApps");

    GeneralPreferences(UserDefaults& defaults, LocalHomebrewService& localHomebrew, QObject* parent = nullptr);

    bool showAdoptApps() const;
    void setShowAdoptApps(bool show);
    bool zapOnUninstall() const;
    void setZapOnUninstall(bool zap);

Q_SIGNALS:
    void showAdoptAppsChanged();
    void zapOnUninstallChanged();

private:
    UserDefaults& defaults_;
    LocalHomebrewService& localHomebrew_;
};

} // namespace tarnova
