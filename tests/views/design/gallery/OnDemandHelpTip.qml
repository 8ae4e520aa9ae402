import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "OnDemandHelpTip"

    GallerySample {
        label: "a help text made and held open"
        sampleWidth: 300

        Item {
            Layout.preferredWidth: 300
            Layout.preferredHeight: 60

            Rectangle {
                x: 90
                width: 120
                height: 24
                radius: 12
                color: Colors.whiteOverlay50

                OnDemandHelpTip {
                    text: "Wait for the current action to finish."
                    shown: true
                    delay: 0
                }
            }
        }
    }
}
