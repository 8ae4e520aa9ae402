import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask
import Tarnova.Views.Design

// The card of one cask in the catalogue grid: icon, name, category link and
// information button, description, install count and version, and the
// cask's actions across the foot. Its cask's alerts may be shown while it lives.
GlassPanelModifier {
    id: root

    required property CaskViewServices services
    // The list whose entry at `entryIndex` the card shows.
    property CaskEntryList entries: null
    property int entryIndex: -1
    property bool isAdoptPage: false
    // Rows for the information popover until the catalogue builds them.
    property var infoRows: []
    readonly property real textScale: Appearance.catalogTextScale
    // Which cask it shows, for the focus to find it again in the other view mode.
    readonly property string caskToken: caskPresenter.token

    // The category link was pressed.
    signal selectCategory(string categoryId)

    radius: 18
    surface: Colors.cardSurface
    shadow: Colors.shadow
    implicitWidth: 280
    implicitHeight: 176 * textScale

    CaskItemModel {
        id: caskPresenter
        services: root.services
        list: root.entries
        index: root.entryIndex
        isAdoptPage: root.isAdoptPage
    }

    ColumnLayout {
        // Content that does not fit runs on below the card rather than being cut.
        x: 15
        y: 14
        width: root.width - 30
        height: Math.max(root.height - 28, implicitHeight)
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48 * root.textScale
            Layout.maximumHeight: 48 * root.textScale
            spacing: 10

            CaskIconView {
                Layout.alignment: Qt.AlignTop
                services: root.services
                item: caskPresenter
                size: 38
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 1

                Text {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: caskPresenter.displayName
                    textFormat: Text.PlainText
                    // Between words only: a name of one long word is shortened like the others.
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Fonts.catalogFont(Fonts.nunito, 13, Font.ExtraBold, root.textScale)
                    color: Colors.ink
                }

                T.AbstractButton {
                    id: categoryLink
                    objectName: "categoryLink"
                    visible: caskPresenter.categoryId !== ""
                    // As wide as its name, shortened only when the column is narrower.
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    hoverEnabled: true
                    implicitWidth: categoryText.implicitWidth
                    implicitHeight: categoryText.implicitHeight
                    Accessible.role: Accessible.Link
                    Accessible.name: caskPresenter.categoryName
                    onClicked: root.selectCategory(caskPresenter.categoryId)

                    Text {
                        id: categoryText
                        width: categoryLink.width
                        text: caskPresenter.categoryName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Fonts.catalogFont(Fonts.nunito, 10, Font.Bold, root.textScale)
                        color: Colors.accentText
                    }

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }

            Item {
                Layout.minimumWidth: 4
            }

            T.AbstractButton {
                id: infoButton
                objectName: "infoButton"
                Layout.alignment: Qt.AlignTop
                implicitWidth: infoSymbol.implicitWidth
                implicitHeight: infoSymbol.implicitHeight
                hoverEnabled: true
                Accessible.name: caskPresenter.infoAccessibleName
                onClicked: {
                    popover.active = true;
                    popover.toggle();
                }

                SymbolIcon {
                    id: infoSymbol
                    name: "info.circle"
                    pointSize: 13
                    color: Colors.inkFaint
                }

                // Made on the first press, so that a card costs no popover until one is asked for.
                Loader {
                    id: popover
                    anchors.fill: parent
                    active: false
                    // Until then it stays out of the scene; the popover shows in the window's overlay.
                    visible: active

                    function toggle() {
                        const shown = popover.item as CaskInfoPopover;
                        if (shown.visible)
                            shown.close();
                        else
                            shown.open();
                    }

                    // A loader of this Qt cannot make a bound component, so it reaches the card by id.
                    // qmllint disable unqualified
                    sourceComponent: CaskInfoPopover {
                        objectName: "cardInfoPopover"
                        anchorItem: root
                        services: root.services
                        title: caskPresenter.infoAccessibleName
                        cask: caskPresenter.cask
                        categoryId: caskPresenter.categoryId
                        categoryName: caskPresenter.categoryName
                        subcategoryNames: caskPresenter.subcategoryNames
                        rows: root.infoRows
                    }
                    // qmllint enable unqualified
                }
            }
        }

        Text {
            objectName: "cardDescription"
            Layout.fillWidth: true
            Layout.minimumHeight: 30 * root.textScale
            verticalAlignment: Text.AlignTop
            // A space keeps the block of an empty description.
            text: caskPresenter.description !== "" ? caskPresenter.description : " "
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.nunito, 11, Font.DemiBold, root.textScale)
            color: Colors.inkMuted
        }

        Text {
            id: subtitle
            objectName: "cardSubtitle"
            Layout.fillWidth: true
            text: caskPresenter.subtitle
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.mono, 9.5, Font.Normal, root.textScale)
            color: Colors.inkFaint

            HoverHandler {
                id: subtitleHover
            }

            OnDemandHelpTip {
                text: subtitle.text
                shown: subtitleHover.hovered
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 2
        }

        CaskActionsView {
            Layout.fillWidth: true
            services: root.services
            item: caskPresenter
            fullWidth: true
            showsUninstallControl: true
            hasUninstallCallback: caskPresenter.isHomebrewInstalled
            isAdoptPage: root.isAdoptPage
            onUninstallRequested: caskPresenter.requestUninstall()
        }
    }
}
