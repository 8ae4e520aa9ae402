#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Follows a file or folder dialog of QtQuick.Dialogs as it shows. The
// dialog's types are private to Qt: its signals, and the popup that draws
// it in its window, are reached by name.
class QuickDialogFollower : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
public:
    explicit QuickDialogFollower(QObject* parent = nullptr) : QObject(parent) {}

    QObject* dialog() const { return dialog_; }
    void setDialog(QObject* dialog);

Q_SIGNALS:
    void dialogChanged();

protected:
    // The dialog showed, drawn by this popup.
    virtual void dialogShown(QObject* implementation) { Q_UNUSED(implementation); }

private Q_SLOTS:
    void dialogVisibilityChanged();

private:
    QObject* shownImplementation() const;

    QPointer<QObject> dialog_;
};

} // namespace tarnova
