pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "Symbols: every platform symbol name and its stand-in"

    SymbolFixture {
        id: symbols
    }

    GridLayout {
        columns: 4
        columnSpacing: 16
        rowSpacing: 6

        Repeater {
            model: symbols.names

            RowLayout {
                id: cell
                required property string modelData
                spacing: 6
                Layout.preferredWidth: 200

                SymbolIcon {
                    name: cell.modelData
                    pointSize: 13
                    color: Colors.ink
                }

                SymbolIcon {
                    name: cell.modelData
                    pointSize: 9
                    bold: true
                    color: Colors.accentText
                }

                Text {
                    text: cell.modelData
                    textFormat: Text.PlainText
                    font: Fonts.mono10_5
                    color: Colors.inkMuted
                }
            }
        }
    }
}
