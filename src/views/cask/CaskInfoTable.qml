pragma ComponentBehavior: Bound

import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design

// Everything known about a cask as two columns of properties and values,
// with a divider under each row. A value with a link opens it when pressed;
// any other value can be selected.
Column {
    id: root

    required property CaskInfoModel model
    // The widest property text, so that every value starts at one edge.
    property real propertyWidth: Math.max(propertyHeader.implicitWidth, 0)
    readonly property real columnSpacing: 12
    // Values wrap beyond this width instead of widening the table further.
    readonly property real maximumValueWidth: 520
    // The most the table may take, as its panel allows; a long value (a
    // checksum, an address) wraps inside it.
    property real maximumWidth: Infinity
    readonly property real valueWidthLimit: Math.max(0, Math.min(root.maximumValueWidth,
                                                                 root.maximumWidth - root.propertyWidth - root.columnSpacing))

    width: Math.max(400, implicitWidth)
    spacing: 8

    function notePropertyWidth(width: real) {
        if (width > root.propertyWidth)
            root.propertyWidth = width;
    }

    Text {
        objectName: "infoTitle"
        width: Math.min(implicitWidth, root.maximumWidth)
        text: root.model.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Fonts.baloo16Heavy
        color: Colors.ink
    }

    Row {
        spacing: root.columnSpacing

        Text {
            id: propertyHeader
            width: root.propertyWidth
            text: Localized.text("Property")
            textFormat: Text.PlainText
            font: Fonts.nunito13Heavy
            color: Colors.ink
        }

        Text {
            text: Localized.text("Value")
            textFormat: Text.PlainText
            font: Fonts.nunito13Heavy
            color: Colors.ink
        }
    }

    Divider {}

    Repeater {
        model: root.model

        Column {
            id: row

            required property int index
            required property string propertyName
            required property string value
            required property bool hasLink
            required property string spokenText

            spacing: root.spacing

            Row {
                spacing: root.columnSpacing

                Text {
                    id: propertyText
                    width: root.propertyWidth
                    text: row.propertyName
                    textFormat: Text.PlainText
                    font: Fonts.nunito13SemiboldAlt
                    color: Colors.inkMuted
                    // Said with the value, which names it.
                    Accessible.ignored: true
                    Component.onCompleted: root.notePropertyWidth(implicitWidth)
                    onImplicitWidthChanged: root.notePropertyWidth(implicitWidth)
                }

                Text {
                    objectName: "infoLink"
                    visible: row.hasLink
                    width: Math.min(implicitWidth, root.valueWidthLimit)
                    anchors.baseline: propertyText.baseline
                    text: row.value
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font: Fonts.mono10_5
                    color: Colors.accentText
                    // Reached by Tab as well as by the pointer.
                    activeFocusOnTab: row.hasLink
                    Accessible.role: Accessible.Link
                    Accessible.name: row.spokenText
                    Accessible.focusable: true
                    Accessible.onPressAction: root.model.openLink(row.index)
                    Keys.onReturnPressed: root.model.openLink(row.index)
                    Keys.onEnterPressed: root.model.openLink(row.index)
                    Keys.onSpacePressed: root.model.openLink(row.index)

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }

                    TapHandler {
                        onTapped: root.model.openLink(row.index)
                    }
                }

                TextEdit {
                    objectName: "infoValue"
                    visible: !row.hasLink
                    width: Math.min(implicitWidth, root.valueWidthLimit)
                    anchors.baseline: propertyText.baseline
                    text: row.value
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.WrapAnywhere
                    readOnly: true
                    selectByMouse: true
                    font: Fonts.mono10_5
                    color: Colors.ink
                    selectionColor: Colors.accentFill
                    selectedTextColor: Colors.ink
                    Accessible.name: row.spokenText
                }
            }

            Divider {}
        }
    }

    component Divider: Rectangle {
        width: root.width
        height: 1
        color: Colors.inkFainter
        opacity: 0.35
    }
}
