pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Cask
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.Main

// The main window's content: the sidebar beside the detail column (the top
// bar or the utility bar, the results header and the page), the status bar
// along the bottom, the search shortcut, and the focus rule that a click
// outside a text field leaves the search field. Everything it shows and
// does goes through `model`.
Item {
    id: root

    required property MainWindowModel model
    readonly property real textScale: Appearance.catalogTextScale
    // The sidebar column's width: 245 to start with, dragged up to 300.
    property real sidebarWidth: 245

    implicitWidth: 1360
    implicitHeight: 880

    // Until the load has started the catalogue reads as shown and empty;
    // its pages and cards would be made only to go again at once.
    property bool loadStarted: false

    Component.onCompleted: {
        root.model.startLoad();
        root.model.handleAppear();
        root.loadStarted = true;
    }

    Binding {
        target: root.model
        property: "windowActive"
        value: root.Window.active
    }

    WindowBackdrop {
        anchors.fill: parent
    }

    Rectangle {
        id: sidebarColumn
        objectName: "sidebarColumn"
        visible: root.model.sidebarVisible
        width: visible ? root.sidebarWidth : 0
        height: statusBar.y
        color: Colors.whiteOverlay50

        SidebarView {
            anchors.fill: parent
            model: root.model.sidebar
            textScale: root.textScale
        }

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Colors.whiteOverlay90

            MouseArea {
                anchors.fill: parent
                anchors.leftMargin: -3
                anchors.rightMargin: -3
                cursorShape: Qt.SplitHCursor
                onPositionChanged: mouse => {
                    if (pressed)
                        root.sidebarWidth = Math.max(245, Math.min(300, root.sidebarWidth + mouse.x - width / 2));
                }
            }
        }
    }

    Item {
        id: detail
        objectName: "detailColumn"
        x: sidebarColumn.width
        width: root.width - x
        height: statusBar.y
        onWidthChanged: if (width > 0) root.model.detailWidth = width

        Item {
            id: topBarArea
            width: parent.width
            height: (root.model.isUtilityPage ? utilityBar.height : topBar.height) + 32

            TopBarView {
                id: topBar
                objectName: "topBar"
                visible: !root.model.isUtilityPage
                x: Math.round((parent.width - width) / 2)
                y: 16
                width: Math.min(root.model.topBarMaximumWidth, parent.width - 2 * root.model.topBarPadding)
                height: implicitHeight
                title: root.model.pageTitle
                caskCount: root.model.filteredCount
                sortOption: root.model.sortOption
                sortOptions: root.model.sortRows
                showsSort: root.model.showsSort
                viewMode: root.model.viewMode
                searchText: root.model.searchText
                searchFocused: root.model.searchFocused
                hasPeriod: root.model.showsPeriodMenu
                analyticsPeriod: root.model.analyticsPeriod
                hasWindow: root.model.showsWindowMenu
                recentWindow: root.model.recentlyAddedWindow
                offersUpdateAll: root.model.offersUpdateAll
                updateAllCount: root.model.updateAllCount
                isUpdatingAll: root.model.isUpdatingAll
                isUpdatingHomebrew: root.model.isUpdatingHomebrew
                hasGreedy: root.model.offersGreedy
                greedyUpdates: root.model.greedyUpdates
                onSortOptionEdited: option => root.model.sortOption = option
                onViewModeEdited: mode => root.model.viewMode = mode
                onSearchTextEdited: text => root.model.searchText = text
                onSearchFocusEdited: focused => root.model.searchFocused = focused
                onSearchSubmitted: root.model.submitSearch()
                onPeriodSelected: period => root.model.selectAnalyticsPeriod(period)
                onWindowSelected: days => root.model.selectRecentlyAddedWindow(days)
                onUpdateAllConfirmed: root.model.updateAll()
                onGreedyToggled: enabled => root.model.toggleGreedyUpdates(enabled)
            }

            UtilityTopBar {
                id: utilityBar
                objectName: "utilityBar"
                visible: root.model.isUtilityPage
                x: Math.round((parent.width - width) / 2)
                y: 16
                width: Math.min(root.model.topBarMaximumWidth, parent.width - 2 * root.model.topBarPadding)
                height: implicitHeight
                title: root.model.pageTitle
                summary: root.model.utilitySummary
            }
        }

        Item {
            id: resultsHeaderArea
            y: topBarArea.height
            width: parent.width
            height: resultsHeader.visible ? resultsHeader.implicitHeight + 16 : 0

            Text {
                id: resultsHeader
                objectName: "resultsHeader"
                visible: root.model.showsResultsHeader
                x: Math.round((parent.width - width) / 2)
                width: root.model.contentWidth
                text: Localized.format("Results for “%@”", [root.model.searchText])
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Fonts.baloo16Heavy
                color: Colors.ink
            }
        }

        // The page under the bars; each kind exists only while it shows.
        Item {
            id: page
            objectName: "pageContent"
            y: resultsHeaderArea.y + resultsHeaderArea.height
            width: parent.width
            height: parent.height - y

            // Made from their files: see PageLoader.
            PageLoader {
                objectName: "maintenancePageLoader"
                anchors.fill: parent
                file: Qt.resolvedUrl("../Settings/MaintenanceView.qml")
                shows: root.model.detailContent === MainWindowModel.Maintenance && root.model.maintenance !== null
                pageProperties: ({
                        objectName: "maintenancePage",
                        model: root.model.maintenance
                    })
            }

            PageLoader {
                objectName: "shelfSetupPageLoader"
                anchors.fill: parent
                file: Qt.resolvedUrl("../HelpSetup/ShelfSetupView.qml")
                shows: root.model.detailContent === MainWindowModel.ShelfSetup && root.model.caskViews !== null
                pageProperties: ({
                        objectName: "shelfSetupPage",
                        viewModel: root.model.catalogViewModel,
                        services: root.model.caskViews
                    })
            }

            Repeater {
                model: root.model.detailContent === MainWindowModel.Loading ? 1 : 0

                LoadingState {
                    x: (page.width - width) / 2
                    y: (page.height - height) / 2
                }
            }

            Repeater {
                model: root.model.detailContent === MainWindowModel.Error ? 1 : 0

                ErrorState {
                    objectName: "errorState"
                    x: 20
                    y: (page.height - height) / 2
                    width: page.width - 40
                    headline: root.model.errorHeadline
                    message: root.model.errorMessage
                    onRetry: root.model.retry()
                }
            }

            PageLoader {
                id: catalogPage
                objectName: "catalogPageLoader"
                anchors.fill: parent
                file: Qt.resolvedUrl("CatalogContent.qml")
                shows: root.loadStarted && root.model.detailContent === MainWindowModel.Catalog
                pageProperties: ({
                        model: root.model
                    })
            }
        }
    }

    // The catalogue's page loads its types while the catalogue is fetched,
    // once the window has shown its first frame.
    Connections {
        target: root.Window.window
        enabled: catalogPage.prepared === null
        function onFrameSwapped() {
            catalogPage.prepare();
        }
    }

    ObservedStatusBarView {
        id: statusBar
        objectName: "statusBar"
        y: root.height - height
        width: root.width
        statusBar: root.model.statusBar
        textScale: root.textScale
    }

    // The one place where the cask operations' questions and notices show.
    Repeater {
        model: root.model.caskViews ? 1 : 0

        CaskAlertHost {
            center: root.model.caskViews.alerts
        }
    }

    // Moves the keyboard focus into the search field with its text chosen,
    // also when the focus is there already; there is nothing to see of it.
    Shortcut {
        sequence: KeyboardShortcuts.searchSequence
        context: Qt.WindowShortcut
        onActivated: {
            root.model.searchFocused = true;
            if (topBar.visible)
                topBar.focusSearch();
        }
    }

    FocusRing {
        parent: root.Window.contentItem
    }

    ResignFocusOnOutsideClick {
        isFocused: root.model.searchFocused
        onResign: root.model.searchFocused = false
    }
}
