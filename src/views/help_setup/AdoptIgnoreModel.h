#pragma once

#include "CatalogViewModelForeign.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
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
    // Each: "token", "name", "ignoredWhen" (empty without a date), "cask".
    Q_PROPERTY(QVariantList ignoredApps READ ignoredApps NOTIFY ignoredAppsChanged)
    // Each: "token", "name", "cask".
    Q_PROPERTY(QVariantList adoptableApps READ adoptableApps NOTIFY adoptableAppsChanged)
public:
    explicit AdoptIgnoreModel(QObject* parent = nullptr);
    ~AdoptIgnoreModel() override;

    CaskCatalogViewModel* viewModel() const { return viewModel_; }
    void setViewModel(CaskCatalogViewModel* viewModel);
    // What "now" is for the ignored-when texts; the system clock by default.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    QVariantList ignoredApps() const;
    QVariantList adoptableApps() const;

    Q_INVOKABLE void restore(const QString& token);
    Q_INVOKABLE void ignore(const QString& token);

Q_SIGNALS:
    void viewModelChanged();
    void ignoredAppsChanged();
    void adoptableAppsChanged();

private:
    QPointer<CaskCatalogViewModel> viewModel_;
    QList<QMetaObject::Connection> connections_;
    std::function<QDateTime()> clock_;
};

// "Ignored yesterday": when the user chose not to adopt the app, from now.
QString adoptIgnoredWhenText(const QDateTime& ignoredAt, const QDateTime& now);

} // namespace tarnova
