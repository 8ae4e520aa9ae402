#pragma once

#include "views/design/QuickDialogFollower.h"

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
// Its dialog is a FileDialog of QtQuick.Dialogs in save mode.
// Qualified, so that the QML type registrar finds the base it extends.
class SaveDialogNameWatcher : public tarnova::QuickDialogFollower {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SaveDialogNameWatcher(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dialogShown(QObject* implementation) override;

private Q_SLOTS:
    void nameEdited();

private:
    // Saves the typed name, or opens the folder it names; false when there is no name.
    bool nameAccepted();
    QString typedName() const;
    // The typed name in the dialog's current folder; a name with a slash
    // reaches into another folder, or is a whole path.
    QString typedPath() const;

    // The popup that draws the dialog, and the name field in it.
    QPointer<QObject> implementation_;
    QPointer<QQuickItem> nameField_;
};

} // namespace tarnova
