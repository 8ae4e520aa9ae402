import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "MaintenanceActionArea: button, disabled button, working, done, up to date"

    GallerySample {
        label: "in their order"
        sampleWidth: 700

        MaintenanceActionArea {
            buttonTitle: "Update Homebrew"
            buttonBackground: Colors.amberFill
            buttonBorder: Colors.amberStroke
            buttonForeground: Colors.amberText
        }

        MaintenanceActionArea {
            buttonTitle: "Update Homebrew"
            buttonEnabled: false
            buttonBackground: Colors.amberFill
            buttonBorder: Colors.amberStroke
            buttonForeground: Colors.amberText
        }

        MaintenanceActionArea {
            action: MaintenancePageModel.Working
            workingTitle: "Working…"
        }

        MaintenanceActionArea {
            action: MaintenancePageModel.Done
            doneTitle: "Homebrew is up to date"
        }

        MaintenanceActionArea {
            action: MaintenancePageModel.UpToDate
            upToDateTitle: "Up to date"
        }
    }
}
