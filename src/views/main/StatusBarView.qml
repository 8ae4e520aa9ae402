import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main

// The thin bar along the window's bottom: the barrel, the information line,
// while operations run a spinner with their summary, and at the trailing
// edge the search shortcut's hint. When space runs short the information
// line gives up its width first; the hint never does.
Rectangle {
    id: root

    property string infoLine
    property bool hasOperation: false
    property string operationText
    // Said in the information line's place while it is there.
    property string notice
    property real textScale: Appearance.catalogTextScale

    // The last summary, kept while the indicator fades out.
    property string shownOperationText
    onOperationTextChanged: if (operationText !== "") shownOperationText = operationText

    readonly property real innerWidth: width - 40
    readonly property real fixedWidth: mark.width + 16 + hint.implicitWidth + 16

    implicitWidth: 900
    implicitHeight: Math.max(mark.height, info.implicitHeight, hint.implicitHeight) + 14
    color: Colors.statusBarSurface

    Rectangle {
        width: parent.width
        height: 1
        color: Colors.whiteOverlay75
    }

    BarrelMark {
        id: mark
        x: 20
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
    }

    Text {
        id: info
        objectName: "statusInfoLine"
        x: mark.x + mark.width + 16
        width: Math.max(0, Math.min(implicitWidth, root.innerWidth - root.fixedWidth
                                                   - (indicator.shown ? indicator.implicitWidth + 16 : 0)))
        anchors.verticalCenter: parent.verticalCenter
        text: root.notice !== "" ? root.notice : root.infoLine
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font: Fonts.catalogFont(Fonts.mono, 10.5, root.notice !== "" ? Font.DemiBold : Font.Normal, root.textScale)
        color: root.notice !== "" ? Colors.amberText : Colors.inkMuted
        Accessible.role: root.notice !== "" ? Accessible.AlertMessage : Accessible.StaticText
        Accessible.name: text

        HoverHandler {
            id: infoHover
        }

        HelpTip {
            visible: infoHover.hovered
            text: info.text
        }
    }

    Row {
        id: indicator
        objectName: "operationIndicator"
        // Kept while it fades out, so the summary leaves as it came.
        readonly property bool shown: root.hasOperation
        x: info.x + info.width + 16 + (shown || Appearance.reduceMotion ? 0 : -12)
        width: Math.max(0, Math.min(implicitWidth, root.width - 20 - hint.implicitWidth - 16 - x))
        clip: true
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Accessible.role: Accessible.StaticText
        Accessible.name: root.shownOperationText

        Behavior on opacity {
            enabled: !Appearance.reduceMotion
            NumberAnimation {
                duration: 280
                easing.type: Easing.OutBack
                easing.overshoot: 0.6
            }
        }

        Behavior on x {
            enabled: !Appearance.reduceMotion
            NumberAnimation {
                duration: 280
                easing.type: Easing.OutCubic
            }
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 13
            color: Colors.whiteOverlay90
        }

        ActivityIndicator {
            anchors.verticalCenter: parent.verticalCenter
            size: 10
            color: Colors.accent
        }

        Text {
            objectName: "operationText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.shownOperationText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
            color: Colors.inkMuted
        }
    }

    Row {
        id: hint
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Keycap {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "⌘F"
            modifierText: KeyboardShortcuts.commandModifierText
            textScale: root.textScale
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Localized.text("search")
            textFormat: Text.PlainText
            font: Fonts.catalogFont(Fonts.nunito, 11, Font.DemiBold, root.textScale)
            color: Colors.inkMuted
        }
    }
}
