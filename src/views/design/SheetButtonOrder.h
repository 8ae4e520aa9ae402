#pragma once

#include <QList>

namespace tarnova {

// What the order of a sheet's answers goes by.
struct SheetButtonTraits {
    // Closes the sheet without doing anything (Cancel, or OK on a notice).
    bool declines = false;
    // Answers to Return: the sheet's main action.
    bool isDefault = false;
    // A disabled answer neither takes the focus nor answers to Return.
    bool enabled = true;
};

// The positions of a sheet's answers from left to right, as indices into
// `buttons`, one order for every sheet: the declining answer at the left and
// the main action at the right, the others between them, the first of them
// nearest the main action. This is how Linux desktops (GNOME, KDE) and macOS
// alike lay out a dialog's buttons.
QList<int> sheetButtonOrder(const QList<SheetButtonTraits>& buttons);

// The answer that holds the keyboard focus as the sheet opens, and so answers
// to Return until Tab moves on, as an index into `buttons`: the enabled main
// action; without one, the declining answer, so that Return never confirms
// what the sheet offers no default for (a removal, a replacement, a
// recovery). -1 when neither is there to take it.
int sheetOpeningFocus(const QList<SheetButtonTraits>& buttons);

} // namespace tarnova
