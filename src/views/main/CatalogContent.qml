import QtQuick
import Tarnova.Views.Main

// The scrolling catalogue of every catalogue page. The browse landing page
// shows the house pick above the browse sections; every other page shows
// its list, 200 casks at a time, growing when its end scrolls into view.
// Cards or rows, as the view mode says, in a column centred in the detail
// column; a change of page scrolls back to the top. A list with nothing in
// it says so, and why.
Item {
    id: root

    required property MainWindowModel model

    readonly property bool landing: root.model.isBrowseLanding
    // Each body is made when it first shows and then kept, hidden while the
    // other shows: a search typed on the landing page, and its clearing, then
    // only change rows instead of building a page of cards anew.
    property bool landingMade: landing
    property bool collectionMade: !landing

    onLandingChanged: {
        if (landing)
            landingMade = true
        else
            collectionMade = true
    }

    // The bodies' components are not bound: a loader of this Qt cannot make
    // a bound one, so they reach the page by id.
    Loader {
        active: root.landingMade
        visible: root.landing
        width: root.width
        height: root.height
        sourceComponent: BrowseLandingList {
            mainWindow: root.model // qmllint disable unqualified
        }
    }

    Loader {
        id: collection
        active: root.collectionMade
        visible: !root.landing
        width: root.width
        height: root.height
        sourceComponent: CaskCollectionList {
            mainWindow: root.model // qmllint disable unqualified
        }
    }

    // Tab, Backtab and the paging keys go through the list's casks in reading order.
    CaskListKeyboard {
        id: listKeyboard
        list: collection.item as Item
        casks: root.model.revealedCasks
        canRevealMore: root.model.showsRevealSentinel
        emptyPage: emptyPage
        onRevealMore: root.model.revealMore()
        onRevealAll: root.model.revealAll()
    }

    // Ctrl+1 and Ctrl+2 remake the cards as rows and back, and a window of
    // another width lays them out in other rows: the focus stays with its cask.
    ViewModeFocus {
        view: root
        viewMode: root.model.viewMode
        columns: root.model.revealedCasks.columns
        listKeyboard: listKeyboard
    }

    EmptyPageState {
        id: emptyPage
        objectName: "emptyPageState"
        visible: !root.landing && root.model.emptyHeadline.length > 0
        x: Math.round((root.width - width) / 2)
        y: 72
        width: Math.min(root.model.contentWidth, 460)
        headline: root.model.emptyHeadline
        reason: root.model.emptyReason
    }
}
