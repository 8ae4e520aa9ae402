import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The information popover of a cask, opened from a card's information button
// or a row's menu. Each opening asks once for the download size.
T.Popup {
    id: root

    required property CaskViewServices services
    // What a screen reader calls the popover.
    property string title
    // A cask and its category as the catalogue resolved it.
    property var cask
    property string categoryId
    property string categoryName
    property var subcategoryNames: []
    // Rows to show until the catalogue provides the builder of the rows.
    property var rows: []
    // What the popover tells of (the card or the row); it opens beside it,
    // never over it, inside the window.
    property Item anchorItem: parent

    objectName: "caskInfoPopover"
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    margins: 8
    padding: 16
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    // The content is made once the popover shows, so it is placed again as it grows.
    onAboutToShow: place()
    onWidthChanged: place()
    onHeightChanged: place()

    function place() {
        const window = root.parent ? root.parent.Window.window : null;
        if (!window || !root.anchorItem)
            return;
        const anchor = root.anchorItem.mapToItem(null, 0, 0, root.anchorItem.width, root.anchorItem.height);
        const spot = Metrics.placeBeside(anchor, Qt.size(root.width, root.height),
                                         Qt.rect(root.leftMargin, root.topMargin,
                                                 window.width - root.leftMargin - root.rightMargin,
                                                 window.height - root.topMargin - root.bottomMargin), 8);
        const local = root.parent.mapFromItem(null, spot.x, spot.y);
        root.x = local.x;
        root.y = local.y;
    }

    // Holds the keyboard while the popover shows, and names it.
    contentItem: FocusScope {
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
    }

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
            maximumWidth: root.parent ? root.parent.Window.width - root.leftMargin - root.rightMargin // qmllint disable unqualified
                                        - root.leftPadding - root.rightPadding : Infinity // qmllint disable unqualified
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
