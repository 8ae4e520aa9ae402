import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SheetBody: what lies between a sheet's title and its answers"

    RowLayout {
        spacing: 16

        Repeater {
            model: [0, 150]

            GallerySample {
                id: room
                required property real modelData
                label: room.modelData === 0 ? "room for all of it" : "150 points: the body scrolls"

                Item {
                    implicitWidth: 300
                    implicitHeight: room.modelData === 0 ? column.implicitHeight + 40 : room.modelData

                    SheetSurface {
                        anchors.fill: parent
                    }

                    ColumnLayout {
                        id: column
                        x: 20
                        y: 20
                        width: parent.width - 40
                        height: parent.height - 40
                        spacing: 10

                        Text {
                            Layout.fillWidth: true
                            Layout.minimumHeight: implicitHeight
                            text: "A title"
                            textFormat: Text.PlainText
                            font: Fonts.baloo16Heavy
                            color: Colors.ink
                        }

                        SheetBody {
                            Text {
                                Layout.fillWidth: true
                                text: "A message long enough to need several lines in a sheet this narrow, "
                                      + "so that a short window has to scroll it between the title and the answers."
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Fonts.nunito13Semibold
                                color: Colors.inkMuted
                            }
                        }

                        SheetButtonRow {
                            Layout.fillWidth: true
                            Layout.minimumHeight: implicitHeight

                            PillButton {
                                title: "Done"
                            }
                        }
                    }
                }
            }
        }
    }
}
