#pragma once

#include "support/UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tarnova {

// What the windows say while a change of the settings cannot be saved: why,
// in words the user can act on, and that the change holds until the
// program quits. Empty without a failure. `filePath` is the settings file,
// named where it cannot be written; `folder` the folder that stopped the
// write (see UserDefaults::saveFailureFolder), named where it cannot be.
QString settingsSaveNoticeText(std::optional<UserDefaults::SaveFailure> failure, const QString& filePath,
                               const QString& folder, const QString& homePath);

// Follows the settings store's save failures for the windows: one notice
// that stays while saving fails and goes once a save succeeds.
class SettingsSaveNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit SettingsSaveNotice(UserDefaults& defaults, QString homePath = {}, QObject* parent = nullptr);

    QString text() const { return text_; }

Q_SIGNALS:
    void textChanged();

private:
    void read();

    QPointer<UserDefaults> defaults_;
    QString homePath_;
    QString text_;
};

} // namespace tarnova
