pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskActionsView while a Homebrew update runs: held back but Open"

    CaskViewsFixture {
        id: fixture
        Component.onCompleted: fixture.blockWithHomebrewUpdate()
    }

    Repeater {
        model: ["notInstalled", "installed", "updateAvailable", "adoptable", "zombie"]

        GallerySample {
            id: sample
            required property string modelData
            label: sample.modelData
            stretch: true
            sampleWidth: 420

            CaskActionsView {
                Layout.preferredWidth: 250
                Layout.maximumWidth: 250
                services: fixture.services
                cask: fixture.cask(sample.modelData)
                localState: fixture.localState(sample.modelData)
                fullWidth: true
                showsUninstallControl: true
                hasUninstallCallback: true
                isAdoptPage: true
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
        }
    }
}
