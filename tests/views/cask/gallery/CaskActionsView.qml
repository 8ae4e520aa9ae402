pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskActionsView: as a card (full width, uninstall), a row (icon-only) and compact"

    CaskViewsFixture {
        id: fixture
    }

    Repeater {
        model: fixture.cases

        GallerySample {
            id: sample
            required property string modelData
            label: sample.modelData
            stretch: true
            sampleWidth: 730

            CaskActionsView {
                Layout.preferredWidth: 250
                Layout.maximumWidth: 250
                services: fixture.services
                cask: fixture.cask(sample.modelData)
                localState: fixture.localState(sample.modelData)
                fullWidth: true
                showsUninstallControl: true
                hasUninstallCallback: sample.modelData !== "notInstalled"
            }

            CaskActionsView {
                id: rowActions
                Layout.preferredWidth: rowActions.showsCapsule ? 224 : 110
                Layout.maximumWidth: Layout.preferredWidth
                services: fixture.services
                cask: fixture.cask(sample.modelData)
                localState: fixture.localState(sample.modelData)
                fullWidth: true
                usesIconOnlyOpenAndUpdate: true
            }

            CaskActionsView {
                services: fixture.services
                cask: fixture.cask(sample.modelData)
                localState: fixture.localState(sample.modelData)
                showsUninstallControl: true
                hasUninstallCallback: sample.modelData !== "notInstalled"
                isAdoptPage: sample.modelData === "adoptable"
            }
        }
    }
}
