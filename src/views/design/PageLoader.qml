import QtQuick

// A page made from its file only while it shows, and filled to the loader's
// size. Naming the page's type in the window would load its types, and all
// the types they name, before the window's first frame; a page that does not
// show at first loads them when it first shows, or earlier, off the GUI
// thread, when `prepare()` asks.
Loader {
    id: root

    // The page's file, resolved where it is named (`Qt.resolvedUrl`).
    required property url file
    required property bool shows
    // The page's properties, required ones among them, given as it is made.
    property var pageProperties: ({})

    property Component prepared: null

    function prepare() {
        if (!root.prepared)
            root.prepared = Qt.createComponent(root.file, Component.Asynchronous);
    }

    function showOrLeave() {
        if (root.shows)
            root.setSource(root.file, root.pageProperties);
        else if (root.item)
            root.setSource("", {});
    }

    onShowsChanged: root.showOrLeave()
    onPagePropertiesChanged: if (root.shows) root.showOrLeave()
    Component.onCompleted: if (root.shows) root.showOrLeave()
}
