pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.Views.Fixtures

GalleryPage {
    title: "DiskUsageRow: the situations of a row, the applications row, an opened cache row"

    GallerySample {
        label: "not measured, idle, empty, cleaning, cleaned, failed, timed out, applications"
        stretch: true
        sampleWidth: 720

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Repeater {
                model: [
                    { label: "Old Versions", detail: "Earlier versions of apps that Homebrew no longer needs.", tone: 0, size: "…", action: DiskUsageCardModel.Spacer },
                    { label: "Download Cache", detail: "Downloads Homebrew keeps after installing apps.", tone: 0, size: "1.84 GB", action: DiskUsageCardModel.CleanButton },
                    { label: "Icon Cache", detail: "The icon cache is empty", tone: 1, size: "", action: DiskUsageCardModel.AllClean },
                    { label: "Old Versions", detail: "Earlier versions of apps that Homebrew no longer needs.", tone: 0, size: "160.5 MB", action: DiskUsageCardModel.Working },
                    { label: "Download Cache", detail: "Download cache cleared", tone: 1, size: "", action: DiskUsageCardModel.AllClean, faded: true },
                    { label: "Unused Dependencies", detail: "Clean-up failed", tone: 2, size: "7.9 MB", action: DiskUsageCardModel.CleanButton, button: "Remove" },
                    { label: "Unused Dependencies", detail: "Clean-up didn't finish in time and was stopped", tone: 2, size: "7.9 MB", action: DiskUsageCardModel.CleanButton, button: "Remove" },
                    { label: "Installed Apps", detail: "Space used by the 3 apps Homebrew manages.", tone: 0, size: "580.2 MB", action: DiskUsageCardModel.Spacer }
                ]

                DiskUsageRow {
                    id: sampleRow
                    required property var modelData
                    Layout.fillWidth: true
                    label: sampleRow.modelData.label
                    detailText: sampleRow.modelData.detail
                    detailColor: [Colors.inkFaint, Colors.sageText, Colors.amberText][sampleRow.modelData.tone]
                    sizeText: sampleRow.modelData.size
                    action: sampleRow.modelData.action
                    buttonTitle: sampleRow.modelData.button ?? "Clean Up"
                    categoryColor: Colors.fixedTerracotta
                    swatchOpacity: sampleRow.modelData.faded ? 0.22 : 0.8
                }
            }
        }
    }

    GallerySample {
        label: "the cache opened: its installers, then its folder"
        stretch: true
        sampleWidth: 720

        DiskUsageRow {
            Layout.fillWidth: true
            label: "Download Cache"
            expanded: true
            detailText: "Downloads Homebrew keeps after installing apps."
            sizeText: "1.84 GB"
            action: DiskUsageCardModel.CleanButton
            buttonTitle: "Clean Up"
            categoryColor: Colors.fixedTerracotta
            swatchOpacity: 0.8
            installers: [{ name: "firefox--131.0.3.tar.bz2", sizeText: "136 MB" }, { name: "keka--1.4.4.zip", sizeText: "18 MB" }]
            folders: [{ path: "/home/ada/.cache/Homebrew", displayPath: "~/.cache/Homebrew" }]
        }
    }
}
