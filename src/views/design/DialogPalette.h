#pragma once

#include "QuickDialogFollower.h"

#include <QPalette>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// Gives a file or folder dialog of QtQuick.Dialogs the application's palette
// in every part when it shows. The dialogs that this Qt draws in the window
// leave their footer's labels and fields with the style's own palette, so
// on a dark palette "File name" and "Filter" stood dark on a dark band.
// Qualified, so that the QML type registrar finds the base it extends.
class DialogPalette : public tarnova::QuickDialogFollower {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DialogPalette(QObject* parent = nullptr) : QuickDialogFollower(parent) {}

    // Sets every colour role of `palette` on the palette of a Quick Controls
    // control (anything with a "palette"); nothing for other objects.
    static void applyTo(QObject* control, const QPalette& palette);

protected:
    void dialogShown(QObject* implementation) override;
};

} // namespace tarnova
