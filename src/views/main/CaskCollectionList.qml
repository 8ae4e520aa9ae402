import QtQuick
import QtQuick.Templates as T
import Tarnova.Views.Design
import Tarnova.Views.Main

// A page's list, revealed 200 casks at a time: cards in rows or list rows,
// then the strip that reveals more when it scrolls into view.
// Not a bound component file: a list view of this Qt builds no footer in one.
// qmllint disable unqualified
ListView {
    id: collectionView

    required property MainWindowModel mainWindow
    readonly property bool listMode: mainWindow.viewMode === "list"
    readonly property real columnX: Math.round((width - mainWindow.contentWidth) / 2)

    objectName: "caskList"
    // Holds the keys while the cask that had them is scrolled out of view.
    Accessible.role: Accessible.List
    Accessible.name: collectionView.mainWindow.pageTitle
    clip: true
    topMargin: 4
    bottomMargin: 44
    spacing: collectionView.listMode ? 0 : 14
    boundsBehavior: Flickable.StopAtBounds
    // The keys move the focus between the casks' controls, not the list's current row.
    keyNavigationEnabled: false
    // Rows leaving the view, or a whole page of them on new results, come back as the next rows.
    reuseItems: true
    model: collectionView.mainWindow.revealedCasks
    T.ScrollBar.vertical: CatalogScrollBar {}

    delegate: CaskCollectionRow {
        id: row
        required firstIndex
        required cardCount
        columns: collectionView.mainWindow.revealedCasks.columns
        x: collectionView.columnX
        width: collectionView.mainWindow.contentWidth
        services: collectionView.mainWindow.caskViews
        list: collectionView.mainWindow.revealedCasks
        isAdoptPage: collectionView.mainWindow.isAdoptPage
        listMode: collectionView.listMode
        cardWidth: collectionView.mainWindow.cardWidth
        onCategorySelected: categoryId => collectionView.mainWindow.openCategory(categoryId)
        // A row kept for reuse is only left undrawn by the list: hidden, it
        // takes no focus, answers no key and is not read out until it shows again.
        visible: !row.parked
        ListView.onPooled: row.parked = true
        ListView.onReused: row.parked = false
    }

    footer: RevealSentinel {
        objectName: "revealSentinel"
        width: collectionView.width
        flickable: collectionView
        visible: collectionView.mainWindow.showsRevealSentinel
        onReveal: collectionView.mainWindow.revealMore()
    }

    ResetScrollOnChange {
        flickable: collectionView
        trigger: collectionView.mainWindow.listSubject
    }
}
