import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "MaintenanceWidget: a status line in each colour beside its control"

    GallerySample {
        label: "hint with the update button, newer release, failed, current"
        stretch: true
        sampleWidth: 760

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 16
            rowSpacing: 16

            MaintenanceWidget {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Homebrew"
                detail: "Version 4.6.3 · /home/linuxbrew/.linuxbrew"
                statusText: "Updating Homebrew fetches the newest list of apps and versions."

                MaintenanceActionArea {
                    buttonTitle: "Update Homebrew"
                    buttonBackground: Colors.amberFill
                    buttonBorder: Colors.amberStroke
                    buttonForeground: Colors.amberText
                }
            }

            MaintenanceWidget {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Catalogue"
                detail: "Catalogue synced 3 hours ago"
                statusText: "Category data 2026.03.08 is available"
                statusColor: Colors.amberText

                MaintenanceActionArea {
                    buttonTitle: "Sync Now"
                }
            }

            MaintenanceWidget {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Homebrew"
                detail: "Version 4.6.3 · /home/linuxbrew/.linuxbrew"
                statusText: "Homebrew couldn't be updated"
                statusColor: Colors.amberText

                MaintenanceActionArea {
                    action: MaintenancePageModel.UpToDate
                    upToDateTitle: "Up to date"
                }
            }

            MaintenanceWidget {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Catalogue"
                detail: "Never synced"
                statusText: "Category data v2026.03.01 is current"
                statusColor: Colors.sageText

                MaintenanceActionArea {
                    action: MaintenancePageModel.Done
                    doneTitle: "Catalogue is up to date"
                }
            }
        }
    }
}
