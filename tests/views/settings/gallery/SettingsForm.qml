import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SettingsForm: two sections"

    GallerySample {
        label: "a form 420 wide"
        SettingsForm {
            Layout.preferredWidth: 420
            Layout.preferredHeight: 230

            FormSection {
                title: "First"
                FormRow {
                    label: "Row"
                    Text {
                        text: "Value"
                        font: Fonts.nunito13Semibold
                        color: Colors.inkMuted
                    }
                }
            }

            FormSection {
                title: "Second"
                FormCaption {
                    text: "A caption that explains the section above it in a sentence or two."
                }
            }
        }
    }
}
