#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace tarnova {

// Makes the name typed in Qt's non-native save dialog the file it saves.
// That dialog takes a typed name only when its field loses focus, so Save
// stays disabled in a folder where no file is selected, and it makes an
// address without a scheme of the name, cutting it at a "#" or a "?"; and
// Return in the field saves nothing. This follows the dialog's name field:
// each edit makes the name, as typed, the selected file, and Return saves it
// (or opens the folder it names). A dialog without such a field is left be.
class SaveDialogNameWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A FileDialog of QtQuick.Dialogs in save mode.
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
public:
    explicit SaveDialogNameWatcher(QObject* parent = nullptr);

    QObject* dialog() const { return dialog_; }
    void setDialog(QObject* dialog);

Q_SIGNALS:
    void dialogChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void dialogVisibilityChanged();
    void nameEdited();

private:
    // Saves the typed name, or opens the folder it names; false when there is no name.
    bool nameAccepted();
    QObject* shownImplementation() const;
    QString typedName() const;
    // The typed name in the dialog's current folder; a name with a slash
    // reaches into another folder, or is a whole path.
    QString typedPath() const;

    QPointer<QObject> dialog_;
    // The popup that draws the dialog, and the name field in it.
    QPointer<QObject> implementation_;
    QPointer<QQuickItem> nameField_;
};

} // namespace tarnova
