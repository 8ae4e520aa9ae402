#pragma once

#include "QuickDialogFollower.h"

#include <QPalette>
#include <QtQml/qqmlregistration.h>

namespace tarnova {

// What a file or folder dialog of QtQuick.Dialogs is drawn with: the
// application's palette in the design's light or dark colours, whatever the
// platform's palette is, with the roles its parts draw text on set so that
// every text reads at 4.5:1 on its ground.
struct DialogPalettes {
    // The dialog as a whole. Its chosen row is drawn with the highlighted
    // text on a band of the light colour (the mid-light one while pressed)
    // with a little of the highlight in it, so that text is the ink.
    QPalette dialog;
    // Its text fields and its drop-down, whose selected text and highlighted
    // choice lie on the highlight itself.
    QPalette field;
    // The path bar, which draws its separators in its button colour: an ink.
    QPalette pathBar;
};

DialogPalettes dialogPalettes(bool dark);

// Gives a file or folder dialog of QtQuick.Dialogs the palettes above, in
// the appearance in effect, in every part when it shows. The dialogs that
// this Qt draws in the window leave their parts with the style's own
// palette, so on a dark palette "File name" and "Filter" stood dark on a
// dark band, and on the platform's light one a chosen row was white on pale
// blue. Qualified, so that the QML type registrar finds the base it extends.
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
