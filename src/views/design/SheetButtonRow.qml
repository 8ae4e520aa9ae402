import QtQuick

// The answers along a sheet's foot, in one order and at one side for every
// sheet: packed to the right, the main action at the far right and the
// answer that declines at the left of them. The answers are declared from
// the right, the main action first; answers that come from a model follow
// `sheetButtonOrder`, reversed. A row too narrow for them wraps.
Flow {
    layoutDirection: Qt.RightToLeft
    spacing: 8
}
