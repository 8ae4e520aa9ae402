pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "ResetScrollOnChange"

    GallerySample {
        label: "a list whose trigger is the page shown"

        ListView {
            id: list
            objectName: "list"
            property string page: "installed"
            Layout.preferredWidth: 240
            Layout.preferredHeight: 120
            clip: true
            model: 40
            delegate: Text {
                required property int index
                text: "Row " + index
                textFormat: Text.PlainText
                font: Fonts.nunito11Semibold
                color: Colors.ink
            }

            ResetScrollOnChange {
                objectName: "reset"
                flickable: list
                trigger: list.page
            }
        }
    }
}
