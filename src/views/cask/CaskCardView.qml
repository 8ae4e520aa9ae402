import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Cask

// The card of one cask in the catalogue grid: icon, name, category link and
// information button, description, install count and version, and the
// cask's actions across the foot. Its cask's alerts may be shown while it lives.
GlassPanelModifier {
    id: root

    required property CaskViewServices services
    // A cask and, when the list resolved it, its local state.
    property var cask
    property var localState
    // The formatted install count; empty when unknown.
    property string downloads
    // The category as the catalogue resolved it; an empty id for none.
    property string categoryId
    property string categoryName
    property var subcategoryNames: []
    property bool isAdoptPage: false
    // Rows for the information popover until the catalogue builds them.
    property var infoRows: []
    readonly property real textScale: Appearance.catalogTextScale

    // The category link was pressed.
    signal selectCategory(string categoryId)

    radius: 18
    surface: Colors.cardSurface
    shadow: Colors.shadow
    implicitWidth: 280
    implicitHeight: 176 * textScale

    CaskItemModel {
        id: item
        services: root.services
        cask: root.cask
        localState: root.localState
        downloads: root.downloads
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
                cask: root.cask
                size: 38
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 1

                Text {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: item.displayName
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: Fonts.catalogFont(Fonts.nunito, 13, Font.ExtraBold, root.textScale)
                    color: Colors.ink
                }

                T.AbstractButton {
                    id: categoryLink
                    objectName: "categoryLink"
                    visible: root.categoryId !== ""
                    // As wide as its name, shortened only when the column is narrower.
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    hoverEnabled: true
                    implicitWidth: categoryText.implicitWidth
                    implicitHeight: categoryText.implicitHeight
                    Accessible.role: Accessible.Link
                    Accessible.name: root.categoryName
                    onClicked: root.selectCategory(root.categoryId)

                    Text {
                        id: categoryText
                        width: categoryLink.width
                        text: root.categoryName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Fonts.catalogFont(Fonts.nunito, 10, Font.Bold, root.textScale)
                        color: Colors.accent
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
                Accessible.name: Localized.text("Info")
                onClicked: popover.visible ? popover.close() : popover.open()

                SymbolIcon {
                    id: infoSymbol
                    name: "info.circle"
                    pointSize: 13
                    color: Colors.inkFaint
                }

                CaskInfoPopover {
                    id: popover
                    objectName: "cardInfoPopover"
                    services: root.services
                    cask: root.cask
                    categoryId: root.categoryId
                    categoryName: root.categoryName
                    subcategoryNames: root.subcategoryNames
                    rows: root.infoRows
                }
            }
        }

        Text {
            objectName: "cardDescription"
            Layout.fillWidth: true
            Layout.minimumHeight: 30 * root.textScale
            verticalAlignment: Text.AlignTop
            // A space keeps the block of an empty description.
            text: item.description !== "" ? item.description : " "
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
            text: item.subtitle
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Fonts.catalogFont(Fonts.mono, 9.5, Font.Normal, root.textScale)
            color: Colors.inkFaint

            HoverHandler {
                id: subtitleHover
            }

            HelpTip {
                text: subtitle.text
                visible: subtitleHover.hovered
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 2
        }

        CaskActionsView {
            Layout.fillWidth: true
            services: root.services
            cask: root.cask
            localState: root.localState
            fullWidth: true
            showsUninstallControl: true
            hasUninstallCallback: item.isHomebrewInstalled
            isAdoptPage: root.isAdoptPage
            onUninstallRequested: item.requestUninstall()
        }
    }
}
