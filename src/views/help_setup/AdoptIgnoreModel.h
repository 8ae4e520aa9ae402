#pragma once

#include "CatalogViewModelForeign.h"

#include "maintenance/RelativeDateRefresh.h"

#include <QDateTime>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tarnova {

// The adopt-ignore card of the shelf-setup page and its picker: the apps the
// user chose not to adopt, newest choice first, and the apps adoptable now.
// Restoring and ignoring go through the view model's local Homebrew
// service, whose changes redraw both lists. GUI thread only.
class AdoptIgnoreModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnova::CaskCatalogViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // Each: "token", "name", "cask", "buttonAccessibleName".
    Q_PROPERTY(QVariantList ignoredApps READ ignoredApps NOTIFY ignoredAppsChanged)
    // When each of them was ignored, from now ("Ignored yesterday"), by
    // token; none without a date. Apart from the rows, so that the texts
    // age while the card shows without making its rows again.
    Q_PROPERTY(QVariantMap ignoredWhen READ ignoredWhen NOTIFY ignoredWhenChanged)
    // Each: "token", "name", "cask".
    Q_PROPERTY(QVariantList adoptableApps READ adoptableApps NOTIFY adoptableAppsChanged)
public:
    explicit AdoptIgnoreModel(QObject* parent = nullptr);
    ~AdoptIgnoreModel() override;

    CaskCatalogViewModel* viewModel() const { return viewModel_; }
    void setViewModel(CaskCatalogViewModel* viewModel);
    // What "now" is for the ignored-when texts; the system clock by default.
    void setClock(std::function<QDateTime()> clock);

    QVariantList ignoredApps() const;
    QVariantMap ignoredWhen() const;
    QVariantList adoptableApps() const;

    Q_INVOKABLE void restore(const QString& token);
    Q_INVOKABLE void ignore(const QString& token);

Q_SIGNALS:
    void viewModelChanged();
    void ignoredAppsChanged();
    void ignoredWhenChanged();
    void adoptableAppsChanged();

private:
    // The ignored apps' dates by token, for those that have one.
    QMap<QString, QDateTime> ignoredDates() const;
    void followIgnoredDates();

    QPointer<CaskCatalogViewModel> viewModel_;
    QList<QMetaObject::Connection> connections_;
    std::function<QDateTime()> clock_;
    RelativeDateRefresh ignoredDateRefresh_;
};

// "Ignored yesterday": when the user chose not to adopt the app, from now.
QString adoptIgnoredWhenText(const QDateTime& ignoredAt, const QDateTime& now);

} // namespace tarnova
