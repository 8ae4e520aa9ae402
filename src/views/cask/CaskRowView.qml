import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Design

// One line of the catalogue's list: icon, name and description, install
// count and version, the cask's actions and its "More actions" menu. On the
// adoption page it also tells which version is installed and which Homebrew
// would bring. Its cask's alerts may be shown while it lives.
Item {
    id: root

    required property CaskViewServices services
    // The list whose entry at `entryIndex` the row shows.
    property CaskEntryList entries: null
    property int entryIndex: -1
    // The localisation key of a caption above the name; empty for none.
    property string eyebrow
    property bool isAdoptPage: false
    // Rows for the information popover until the catalogue builds them.
    property var infoRows: []
    readonly property real textScale: Appearance.catalogTextScale
    // Which cask it shows, for the focus to find it again in the other view mode.
    readonly property string caskToken: caskPresenter.token

    implicitWidth: 640
    implicitHeight: row.implicitHeight + 8

    CaskItemModel {
        id: caskPresenter
        services: root.services
        list: root.entries
        index: root.entryIndex
        isAdoptPage: root.isAdoptPage
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 12

        CaskIconView {
            services: root.services
            item: caskPresenter
            size: 40
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 150
            spacing: 2

            Text {
                objectName: "rowEyebrow"
                visible: root.eyebrow !== ""
                Layout.bottomMargin: 4
                text: Localized.text(root.eyebrow)
                textFormat: Text.PlainText
                font.family: Fonts.nunito9Heavy.family
                font.pointSize: Fonts.nunito9Heavy.pointSize
                font.weight: Fonts.nunito9Heavy.weight
                font.letterSpacing: 2
                color: Colors.accentText
            }

            Text {
                objectName: "rowName"
                Layout.fillWidth: true
                text: caskPresenter.displayName
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Fonts.catalogFont(Fonts.nunito, 13, Font.ExtraBold, root.textScale)
                color: Colors.ink
            }

            Text {
                objectName: "rowDescription"
                visible: caskPresenter.description !== ""
                Layout.fillWidth: true
                text: caskPresenter.description
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Fonts.catalogFont(Fonts.nunito, 11, Font.DemiBold, root.textScale)
                color: Colors.inkMuted
            }

            Text {
                objectName: "adoptionCaskLine"
                visible: caskPresenter.showsAdoptionLines
                text: caskPresenter.adoptionCaskLine
                textFormat: Text.PlainText
                font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
                color: Colors.inkFaint
            }

            RowLayout {
                visible: caskPresenter.showsAdoptionLines
                Layout.fillWidth: true
                spacing: 6

                Text {
                    objectName: "adoptionInstalledLine"
                    text: caskPresenter.adoptionInstalledLine
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
                    color: Colors.inkFaint
                }

                SymbolIcon {
                    name: "arrow.right"
                    pointSize: 10.5 * root.textScale
                    color: Colors.inkFainter
                }

                Text {
                    objectName: "adoptionHomebrewLine"
                    Layout.fillWidth: true
                    text: caskPresenter.adoptionHomebrewLine
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
                    color: Colors.accentText
                }
            }
        }

        Text {
            id: subtitle
            objectName: "rowSubtitle"
            Layout.maximumWidth: 190
            text: caskPresenter.subtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            font: Fonts.catalogFont(Fonts.mono, 10.5, Font.Normal, root.textScale)
            color: Colors.inkFaint

            HoverHandler {
                id: subtitleHover
            }

            HelpTip {
                text: subtitle.text
                visible: subtitleHover.hovered
            }
        }

        // 110 points hold the controls; a running operation gets the compact
        // capsule's width, so that its phase and byte counts are not cut.
        CaskActionsView {
            id: actionsView
            Layout.preferredWidth: actionsView.showsCapsule ? 224 : 110
            Layout.minimumWidth: Layout.preferredWidth
            Layout.maximumWidth: Layout.preferredWidth
            services: root.services
            item: caskPresenter
            fullWidth: true
            usesIconOnlyOpenAndUpdate: true
            isAdoptPage: root.isAdoptPage
        }

        CaskRowActionsMenuButton {
            id: moreActions
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            presenter: caskPresenter
            // After the menu has closed.
            onInfoRequested: openInfo.start()
            onUpdateRequested: caskPresenter.upgrade()
            onUninstallRequested: caskPresenter.requestUninstall()

            // Opens the popover once the menu has closed.
            Timer {
                id: openInfo
                interval: 0
                onTriggered: popover.open()
            }

            CaskInfoPopover {
                id: popover
                anchorItem: root
                services: root.services
                title: caskPresenter.infoAccessibleName
                cask: caskPresenter.cask
                categoryId: caskPresenter.categoryId
                categoryName: caskPresenter.categoryName
                subcategoryNames: caskPresenter.subcategoryNames
                rows: root.infoRows
            }
        }
    }
}
