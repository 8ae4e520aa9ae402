import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.Main

// The browse landing page: the house pick (a hero card, or a row in list
// mode) above the browse sections, each with all of its casks.
// Not a bound component file: a list view of this Qt builds no header in one.
// qmllint disable unqualified
ListView {
    id: landingView

    required property MainWindowModel mainWindow
    readonly property bool listMode: mainWindow.viewMode === "list"
    readonly property real columnX: Math.round((width - mainWindow.contentWidth) / 2)

    objectName: "landingList"
    clip: true
    bottomMargin: 44
    spacing: 16
    boundsBehavior: Flickable.StopAtBounds
    model: landingView.mainWindow.browseSections
    T.ScrollBar.vertical: CatalogScrollBar {}

    header: Item {
        id: pickHeader
        readonly property var pick: landingView.mainWindow.housePick
        readonly property bool hasPick: pick.token !== undefined
        width: landingView.width
        height: hasPick ? pickView.height : 0

        // Only the pick's view for the current mode is made: the other
        // would be a whole card or row built to stay hidden.
        Loader {
            id: pickView
            visible: pickHeader.hasPick
            x: landingView.columnX
            y: landingView.listMode ? 0 : 4
            width: landingView.mainWindow.contentWidth
            sourceComponent: landingView.listMode ? pickRow : heroCard
        }

        Component {
            id: heroCard

            HeroCard {
                objectName: "heroCard"
                height: implicitHeight
                entry: pickHeader.pick
                services: landingView.mainWindow.caskViews
                isAdoptPage: landingView.mainWindow.isAdoptPage
            }
        }

        Component {
            id: pickRow

            CaskListRow {
                objectName: "housePickRow"
                entries: landingView.mainWindow.housePickEntries
                entryIndex: 0
                services: landingView.mainWindow.caskViews
                isAdoptPage: landingView.mainWindow.isAdoptPage
                eyebrow: "✷ HOUSE PICK"
            }
        }
    }

    delegate: Item {
        id: section
        required property int index
        required property string title
        required property CaskEntryList casks
        width: landingView.width
        height: sectionView.height

        BrowseSectionView {
            id: sectionView
            x: landingView.columnX
            width: landingView.mainWindow.contentWidth
            services: landingView.mainWindow.caskViews
            isAdoptPage: landingView.mainWindow.isAdoptPage
            title: section.title
            casks: section.casks
            listMode: landingView.listMode
            cardWidth: landingView.mainWindow.cardWidth
            onViewAllClicked: landingView.mainWindow.openSection(section.index)
            onCategorySelected: categoryId => landingView.mainWindow.openCategory(categoryId)
        }
    }

    // Tab walks the pick and the sections in the order they show; Page Up,
    // Page Down, Home and End move through the sections.
    ListViewFocusOrder {
        list: landingView
    }

    ResetScrollOnChange {
        flickable: landingView
        trigger: landingView.mainWindow.selectedPage
    }
}
