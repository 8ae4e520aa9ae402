import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "PageLoader"

    GallerySample {
        label: "shown: the page made from its file, with its properties, at the loader's size"

        PageLoader {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 40
            file: Qt.resolvedUrl("qrc:/qt/qml/Tarnova/Views/Design/WorkingPill.qml")
            shows: true
            pageProperties: ({
                    title: "Made from its file"
                })
        }
    }

    GallerySample {
        label: "not shown, its types prepared: nothing made"

        PageLoader {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 40
            file: Qt.resolvedUrl("qrc:/qt/qml/Tarnova/Views/Design/WorkingPill.qml")
            shows: false
            Component.onCompleted: prepare()
        }
    }
}
