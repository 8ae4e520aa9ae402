import QtQuick
import Tarnova.Views.Design

// The application's mark for the About pane: the barrel its icon shows.
BarrelMark {
    implicitWidth: 72
    implicitHeight: 72
    Accessible.ignored: true
}
