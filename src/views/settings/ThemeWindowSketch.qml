pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Settings

// A small drawing of the main window in one appearance: the backdrop, the
// sidebar, the top bar and a few cards, in that appearance's tokens.
Rectangle {
    id: root

    property bool dark

    radius: 6
    gradient: Gradient {
        GradientStop { position: 0; color: tokens.backdropStart }
        GradientStop { position: 0.55; color: tokens.backdropMiddle }
        GradientStop { position: 1; color: tokens.backdropEnd }
    }

    ThemePreviewPalette {
        id: tokens
        dark: root.dark
    }

    // Sidebar with its rows.
    Rectangle {
        id: sidebar
        x: 0
        y: 0
        width: root.width * 0.24
        height: root.height
        radius: root.radius
        color: tokens.statusBarSurface

        // Square on the side that meets the content.
        Rectangle {
            x: parent.width - width
            width: root.radius
            height: parent.height
            color: tokens.statusBarSurface
        }

        Column {
            x: 4
            y: 8
            spacing: 4

            Repeater {
                model: 4

                Rectangle {
                    id: line
                    required property int index
                    width: sidebar.width - 8 - (line.index % 2) * 4
                    height: 3
                    radius: 1.5
                    color: line.index === 0 ? tokens.accent : tokens.inkFaint
                }
            }
        }
    }

    // Top bar.
    Rectangle {
        x: sidebar.width + 4
        y: 4
        width: root.width - sidebar.width - 8
        height: root.height * 0.16
        radius: height / 2
        color: tokens.panelSurface
        border.width: 0.5
        border.color: tokens.whiteOverlay90

        Rectangle {
            x: 5
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * 0.35
            height: 3
            radius: 1.5
            color: tokens.ink
        }
    }

    // Cards.
    Grid {
        x: sidebar.width + 4
        y: root.height * 0.16 + 8
        columns: 2
        spacing: 4

        Repeater {
            model: 4

            Rectangle {
                id: card
                required property int index
                width: (root.width - sidebar.width - 12) / 2
                height: (root.height * 0.84 - 16) / 2
                radius: 4
                color: tokens.cardSurface
                border.width: 0.5
                border.color: tokens.whiteOverlay90

                Rectangle {
                    x: 4
                    y: 4
                    width: 7
                    height: 7
                    radius: 2
                    color: card.index === 1 ? tokens.accent : tokens.inkFaint
                }

                Rectangle {
                    x: 4
                    y: 14
                    width: parent.width * 0.6
                    height: 2.5
                    radius: 1.25
                    color: tokens.ink
                }
            }
        }
    }
}
