pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Main

// The scrolling catalogue of every catalogue page. The browse landing page
// shows the house pick above the browse sections; every other page shows
// its list, 200 casks at a time, growing when its end scrolls into view.
// Cards or rows, as the view mode says, in a column centred in the detail
// column; a change of page scrolls back to the top.
Item {
    id: root

    required property MainWindowModel model

    // Each body exists only while it shows.
    Repeater {
        model: root.model.isBrowseLanding ? 1 : 0

        BrowseLandingList {
            width: root.width
            height: root.height
            mainWindow: root.model
        }
    }

    Repeater {
        model: root.model.isBrowseLanding ? 0 : 1

        CaskCollectionList {
            width: root.width
            height: root.height
            mainWindow: root.model
        }
    }
}
