import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The information popover of a cask, opened from a card's information button
// or a row's menu. Each opening asks once for the download size.
T.Popup {
    id: root

    required property CaskViewServices services
    // A cask and its category as the catalogue resolved it.
    property var cask
    property string categoryId
    property string categoryName
    property var subcategoryNames: []
    // Rows to show until the catalogue provides the builder of the rows.
    property var rows: []

    objectName: "caskInfoPopover"
    // Below the button it hangs from, kept inside the window.
    y: parent ? parent.height + 6 : 0
    x: parent ? parent.width - width : 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    margins: 8
    padding: 16
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    // The table and its model exist only while the popover shows: a closed
    // popover keeps no rows and no laid-out text, which for a cask with long
    // texts runs to megabytes. Each opening builds them anew, and asks once
    // for the download size; closing drops an answer still on its way. The
    // component is not bound: a loader of this Qt cannot make a bound one,
    // so it reaches the popover by id.
    Loader {
        objectName: "caskInfoContent"
        active: root.visible

        sourceComponent: CaskInfoTable {
            model: CaskInfoModel {
                id: info
                services: root.services // qmllint disable unqualified
                cask: root.cask // qmllint disable unqualified
                categoryId: root.categoryId // qmllint disable unqualified
                categoryName: root.categoryName // qmllint disable unqualified
                subcategoryNames: root.subcategoryNames // qmllint disable unqualified
                rows: root.rows // qmllint disable unqualified
                Component.onCompleted: info.loadDownloadSize()
            }
        }
    }

    background: Item {
        GlassPanelSurface {
            anchors.fill: parent
            anchors.margins: -shadowMargin
            radius: 12
            surface: Colors.surfaceSolid
            shadowColor: Colors.shadow
            edgeTop: Colors.whiteOverlay90
            edgeBottom: Colors.whiteOverlay75
        }
    }
}
