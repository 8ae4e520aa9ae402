pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.Main

// One section of the browse landing page: its title with "View All", then
// every cask the section holds, as cards or as rows.
Column {
    id: root

    required property CaskViewServices services
    property string title
    required property CaskEntryList casks
    property bool isAdoptPage: false
    property bool listMode: false
    property real cardWidth: 280

    signal viewAllClicked()
    signal categorySelected(string categoryId)

    topPadding: 12
    spacing: 12

    Item {
        width: root.width
        height: Math.max(heading.implicitHeight, viewAll.implicitHeight)

        Text {
            id: heading
            width: Math.min(implicitWidth, parent.width - viewAll.width - 12)
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.baloo16Heavy
            color: Colors.ink
        }

        T.AbstractButton {
            id: viewAll
            objectName: "viewAll"
            anchors.right: parent.right
            anchors.baseline: heading.baseline
            implicitWidth: viewAllText.implicitWidth
            implicitHeight: viewAllText.implicitHeight
            baselineOffset: viewAllText.baselineOffset
            opacity: pressed ? 0.7 : 1
            // Read out, it names the section it opens.
            Accessible.name: Localized.format("browse.viewAll.accessibility", [root.title])
            onClicked: root.viewAllClicked()

            Text {
                id: viewAllText
                text: Localized.text("View All")
                textFormat: Text.PlainText
                font: Fonts.nunito12Heavy
                color: Colors.accentText
            }
        }
    }

    Column {
        width: root.width
        spacing: root.listMode ? 0 : 14

        Repeater {
            model: root.casks

            CaskCollectionRow {
                required firstIndex
                required cardCount
                width: root.width
                services: root.services
                list: root.casks
                isAdoptPage: root.isAdoptPage
                listMode: root.listMode
                cardWidth: root.cardWidth
                onCategorySelected: categoryId => root.categorySelected(categoryId)
            }
        }
    }
}
