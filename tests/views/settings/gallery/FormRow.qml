import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "FormRow: a label and its value at the far edge"

    GallerySample {
        label: "text value, status and button"
        stretch: true
        sampleWidth: 420

        ColumnLayout {
            Layout.fillWidth: true

            FormRow {
                label: "Architecture"
                Text {
                    text: "x86_64"
                    font: Fonts.nunito13Semibold
                    color: Colors.inkMuted
                }
            }

            FormRow {
                label: "Homebrew"
                StatusLabel {
                    symbol: "xmark.circle.fill"
                    text: "Not Found"
                    tone: Colors.accentText
                }
                PillButton {
                    title: "Visit brew.sh"
                }
            }
        }
    }
}
