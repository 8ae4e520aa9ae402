import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Cask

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

    onOpened: info.loadDownloadSize()
    onClosed: info.forgetDownloadSize()

    CaskInfoModel {
        id: info
        services: root.services
        cask: root.cask
        categoryId: root.categoryId
        categoryName: root.categoryName
        subcategoryNames: root.subcategoryNames
        rows: root.rows
        active: root.visible
    }

    CaskInfoTable {
        model: info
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
