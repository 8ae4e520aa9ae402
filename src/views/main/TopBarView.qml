pragma ComponentBehavior: Bound
import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Main

// The bar at the top of every catalogue page: the page's title and count,
// the page's controls, the grid/list switch and the search field, on a
// glass panel. One row when everything fits at its ideal width; otherwise
// two, with the controls alone at the leading edge of the second. The bar
// owns no data: values come in, and every action leaves as a signal.
GlassPanelModifier {
    id: root

    property string title
    property int caskCount: 0
    property int sortOption: 0
    // Each row: "value" (a SortOption) and "title".
    property var sortOptions: []
    property bool showsSort: false
    // "grid" or "list".
    property string viewMode: "grid"
    property string searchText
    property bool searchFocused: false
    // An AnalyticsPeriod; the period menu shows only with hasPeriod.
    property bool hasPeriod: false
    property int analyticsPeriod: 2
    // A window's days; the window menu shows only with hasWindow.
    property bool hasWindow: false
    property int recentWindow: 30
    property bool offersUpdateAll: false
    property int updateAllCount: 0
    property bool isUpdatingAll: false
    property bool isUpdatingHomebrew: false
    property bool hasGreedy: false
    property bool greedyUpdates: false

    // The popovers' and the confirmation's flags.
    property alias showSortMenu: sortMenu.menuShown
    property bool showPeriodMenu: false
    property bool showUpdateAllConfirmation: false
    // Nothing left to update: the question goes.
    onUpdateAllCountChanged: if (updateAllCount === 0) showUpdateAllConfirmation = false

    signal sortOptionEdited(int option)
    signal viewModeEdited(string mode)
    signal searchTextEdited(string text)
    signal searchFocusEdited(bool focused)
    signal searchSubmitted()
    signal periodSelected(int period)
    signal windowSelected(int days)
    signal updateAllConfirmed()
    signal greedyToggled(bool enabled)

    // The search field takes the keyboard focus with its text chosen.
    function focusSearch() {
        search.focusAndSelectAll();
    }

    readonly property real spacing: 10
    readonly property real availableWidth: width - 30
    readonly property real trailingWidth: viewSwitch.implicitWidth + spacing + 200
    readonly property real headingWidth: titleText.implicitWidth + spacing + countText.implicitWidth + spacing
    readonly property bool hasControls: controls.visibleChildren.length > 0
    readonly property bool oneRow: headingWidth + (hasControls ? controls.implicitWidth + spacing : 0)
                                   + trailingWidth <= availableWidth
    readonly property real rowHeight: Math.max(titleText.implicitHeight, search.implicitHeight, controls.implicitHeight)

    radius: 24
    surface: Colors.panelSurface
    shadow: Colors.shadow
    implicitWidth: headingWidth + controls.implicitWidth + spacing + trailingWidth + 30
    implicitHeight: 16 + (oneRow || !hasControls ? rowHeight : 2 * rowHeight + spacing)

    TopBarState {
        id: barState
        isUpdatingAll: root.isUpdatingAll
        isUpdatingHomebrew: root.isUpdatingHomebrew
        greedyUpdates: root.greedyUpdates
        updateAllCount: root.updateAllCount
        sortOption: root.sortOption
        analyticsPeriod: root.analyticsPeriod
        recentWindow: root.recentWindow
        onSortOptionChosen: option => root.sortOptionEdited(option)
    }

    Item {
        id: content
        x: 20
        y: 8
        width: root.width - 30
        height: root.height - 16

        readonly property real controlsInRow: root.oneRow && root.hasControls ? controls.implicitWidth + root.spacing : 0
        // The search field takes up to 240 and gives way first, down to 140; then the title is cut short.
        readonly property real searchWidth: Math.max(140, Math.min(240, width - viewSwitch.implicitWidth - root.spacing
                                                                        - root.headingWidth - controlsInRow))

        Text {
            id: titleText
            objectName: "topBarTitle"
            width: Math.min(implicitWidth, Math.max(0, viewSwitch.x - content.controlsInRow - root.spacing
                                                       - countText.implicitWidth - root.spacing))
            height: root.rowHeight
            verticalAlignment: Text.AlignVCenter
            text: root.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.baloo18Heavy
            color: Colors.ink
        }

        Text {
            id: countText
            objectName: "topBarCount"
            x: titleText.width + root.spacing
            height: root.rowHeight
            verticalAlignment: Text.AlignVCenter
            text: Localized.format("%lld casks", [root.caskCount])
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: Fonts.nunito11_5Semibold
            color: Colors.inkFaint
        }

        Row {
            id: controls
            objectName: "topBarControls"
            x: root.oneRow ? viewSwitch.x - root.spacing - width : 0
            y: root.oneRow ? (root.rowHeight - height) / 2 : root.rowHeight + root.spacing
            spacing: root.spacing

            TopBarPill {
                objectName: "greedyToggle"
                visible: root.hasGreedy
                symbol: barState.greedySymbol
                label: Localized.text("Greedy")
                // A switch: checked while greedy updates are on, for a screen reader.
                checkable: true
                checked: root.greedyUpdates
                help: Localized.text("Also list apps that update themselves (brew upgrade --greedy)")
                foreground: root.greedyUpdates ? Colors.amberText : Colors.ink
                fill: root.greedyUpdates ? Colors.amberFill : Colors.whiteOverlay50
                edge: root.greedyUpdates ? Colors.amberStroke : Colors.whiteOverlay90
                onClicked: root.greedyToggled(!root.greedyUpdates)
            }

            TopBarPill {
                objectName: "updateAllButton"
                visible: root.offersUpdateAll
                enabled: barState.updateAllEnabled
                symbol: "arrow.clockwise"
                showsProgress: root.isUpdatingAll
                label: barState.updateAllTitle
                help: barState.updateAllHelp
                foreground: Colors.amberText
                fill: Colors.amberFill
                edge: Colors.amberStroke
                onClicked: if (barState.updateAllEnabled) root.showUpdateAllConfirmation = true
            }

            MenuPill {
                id: sortMenu
                objectName: "sortMenu"
                visible: root.showsSort
                symbol: "arrow.up.arrow.down"
                label: barState.sortTitle
                accessibleName: barState.sortAccessibleName
                menuTitle: Localized.text("Sort")
                rows: root.sortOptions
                current: root.sortOption
                menuWidth: 190
                onChosen: value => barState.chooseSort(value)
            }

            MenuPill {
                objectName: "periodMenu"
                visible: root.hasPeriod
                symbol: "clock"
                label: barState.periodTitle
                accessibleName: barState.periodAccessibleName
                menuTitle: Localized.text("Time range")
                rows: barState.periodRows
                current: root.analyticsPeriod
                menuWidth: 150
                menuShown: root.showPeriodMenu
                onMenuShownChanged: root.showPeriodMenu = menuShown
                onChosen: value => root.periodSelected(value)
            }

            MenuPill {
                objectName: "windowMenu"
                visible: root.hasWindow
                symbol: "clock"
                label: barState.windowTitle
                accessibleName: barState.windowAccessibleName
                menuTitle: Localized.text("Time range")
                rows: barState.windowRows
                current: root.recentWindow
                menuWidth: 150
                menuShown: root.showPeriodMenu
                onMenuShownChanged: root.showPeriodMenu = menuShown
                onChosen: value => root.windowSelected(value)
            }
        }

        ViewModeSwitch {
            id: viewSwitch
            objectName: "viewModeSwitch"
            x: search.x - root.spacing - width
            y: (root.rowHeight - height) / 2
            mode: root.viewMode
            onChosen: mode => root.viewModeEdited(mode)
        }

        SearchField {
            id: search
            objectName: "searchField"
            x: content.width - width
            y: (root.rowHeight - height) / 2
            width: content.searchWidth
            text: root.searchText
            focused: root.searchFocused
            onEdited: text => root.searchTextEdited(text)
            onSubmitted: root.searchSubmitted()
            onFocusedEdited: focused => root.searchFocusEdited(focused)
        }
    }

    // The question is made when it is first asked, then kept.
    property bool confirmationMade: false

    Repeater {
        model: root.showUpdateAllConfirmation || root.confirmationMade ? 1 : 0

        // The holder gives the question a window, and so the overlay it shows on.
        Item {
            Component.onCompleted: root.confirmationMade = true

            UpdateAllConfirmation {
                objectName: "updateAllConfirmation"
                message: barState.updateAllMessage
                shown: root.showUpdateAllConfirmation
                onDismissRequested: root.showUpdateAllConfirmation = false
                onAccepted: root.updateAllConfirmed()
            }
        }
    }
}
