import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "PopupMenu"

    GallerySample {
        label: "open below its button, on a panel of its own"
        sampleWidth: 300

        Item {
            Layout.preferredWidth: 300
            Layout.preferredHeight: 140

            PillButton {
                id: opener
                title: "More"
            }

            PopupMenu {
                y: opener.height + 6
                padding: 6
                title: "More actions"
                opener: opener
                visible: true

                background: SheetSurface {
                    radius: 8
                }

                Column {
                    spacing: 4

                    PillButton {
                        title: "Info"
                    }
                    PillButton {
                        title: "Update"
                        enabled: false
                    }
                    PillButton {
                        title: "Uninstall"
                    }
                }
            }
        }
    }
}
