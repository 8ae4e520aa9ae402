import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "RowHairline: along the top edge of two rows"

    GallerySample {
        label: "two rows"
        stretch: true
        sampleWidth: 320

        Column {
            Layout.fillWidth: true

            Repeater {
                model: ["First row", "Second row"]

                Item {
                    required property string modelData
                    width: 320
                    height: 36

                    RowHairline {}

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font: Fonts.nunito13Heavy
                        color: Colors.ink
                    }
                }
            }
        }
    }
}
