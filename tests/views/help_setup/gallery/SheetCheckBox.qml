import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "SheetCheckBox: checked with a label, unchecked, alone, disabled"

    GallerySample {
        label: "with a label"

        SheetCheckBox {
            label: "Deselect All"
            checked: true
        }

        SheetCheckBox {
            label: "Select All"
        }
    }

    GallerySample {
        label: "alone, checked and not; disabled"

        SheetCheckBox {
            label: "Mozilla Firefox"
            showsLabel: false
            checked: true
        }

        SheetCheckBox {
            label: "Obsidian"
            showsLabel: false
        }

        SheetCheckBox {
            label: "Rectangle"
            showsLabel: false
            checked: true
            enabled: false
        }
    }
}
