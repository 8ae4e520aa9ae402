pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Main

// The sidebar column: the wordmark, then every page the window can show in
// five captioned sections, scrolling below the wordmark: while scrolled, a
// shaded edge marks where the rows pass under, as under a header bar.
// Pressing a row selects its page; Down and Up move the focus along the rows.
Item {
    id: root

    required property SidebarModel model
    property real textScale: Appearance.catalogTextScale

    // Gives the focus to the row that Down (`step` 1) or Up (-1) reaches from
    // the entry at `from`, ringed as Tab rings it; at either end it stays.
    function moveFocus(from: int, step: int) {
        const to = root.model.rowAfter(from, step)
        if (to === from)
            return
        // The row may not be made yet while it lies beyond the list's edge.
        list.positionViewAtIndex(root.model.entryToReveal(to), ListView.Contain)
        list.positionViewAtIndex(to, ListView.Contain)
        const entry = list.itemAtIndex(to)
        // The list hands its entries out as plain items; an entry focuses its own row.
        if (entry)
            entry.focusRow() // qmllint disable type
    }

    implicitWidth: 245
    implicitHeight: 600

    BrandWordmark {
        id: wordmark
        objectName: "sidebarWordmark"
        x: 18
        y: 38
        width: Math.min(implicitWidth, root.width - 36)
        textScale: root.textScale
    }

    ListView {
        id: list
        objectName: "sidebarList"
        y: wordmark.y + wordmark.height + 6
        width: root.width
        height: root.height - y
        clip: true
        bottomMargin: 44
        boundsBehavior: Flickable.StopAtBounds
        // The rows answer the arrow keys themselves: the list's own answer
        // would give the focus to an entry, which no reader can name.
        keyNavigationEnabled: false
        model: root.model

        delegate: Item {
            id: entry
            required property int index
            required property string kind
            required property string title
            required property string symbol
            required property string page
            required property bool selected
            required property int badgeCount
            required property int plainCount
            required property string trailing

            // The rows keep 10 from each side; the scroll bar runs in the right-hand margin.
            x: 10
            width: ListView.view.width - 20
            height: childrenRect.height

            function focusRow() {
                const row = rowMaker.itemAt(0)
                if (row)
                    row.forceActiveFocus(Qt.TabFocusReason)
            }

            // An entry makes only what its kind shows: a caption or a row.
            Repeater {
                model: entry.kind === "caption" ? 1 : 0

                SidebarCaption {
                    width: entry.width
                    text: entry.title
                    textScale: root.textScale
                }
            }

            Repeater {
                id: rowMaker
                model: entry.kind === "row" ? 1 : 0

                SidebarRow {
                    objectName: "sidebarRow_" + entry.page
                    width: entry.width
                    title: entry.title
                    symbol: entry.symbol
                    selected: entry.selected
                    trailing: entry.trailing
                    badgeCount: entry.badgeCount
                    plainCount: entry.plainCount
                    textScale: root.textScale
                    onClicked: root.model.select(entry.page)
                    Keys.onDownPressed: root.moveFocus(entry.index, 1)
                    Keys.onUpPressed: root.moveFocus(entry.index, -1)
                }
            }
        }

        T.ScrollBar.vertical: CatalogScrollBar {}

        // Tab and Backtab walk the rows in the order they show.
        ListViewFocusOrder {
            list: list
        }
    }

    // The edge under the wordmark, shaded while rows are scrolled past it.
    Rectangle {
        objectName: "sidebarScrollRule"
        y: list.y
        width: root.width
        height: 8
        visible: !list.atYBeginning
        gradient: Gradient {
            GradientStop { position: 0; color: Colors.shadowStrong }
            GradientStop { position: 1; color: "transparent" }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Colors.shadow
        }
    }
}
