import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "FormSection: with and without a heading"

    GallerySample {
        label: "titled, untitled"
        stretch: true
        sampleWidth: 420

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12

            FormSection {
                title: "Status"
                FormRow {
                    label: "Homebrew"
                    StatusLabel {
                        symbol: "checkmark.circle.fill"
                        text: "Installed (4.6.3)"
                        tone: Colors.sageText
                    }
                }
            }

            FormSection {
                FormCaption {
                    text: "A section without a heading."
                }
            }
        }
    }
}
