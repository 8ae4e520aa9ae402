import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures
import Tarnova.Views.Fixtures

GalleryPage {
    title: "AdoptIgnoreCard: two ignored apps, newest first; and nothing ignored"

    ShelfSetupFixture {
        id: fixture
    }

    ShelfSetupFixture {
        id: emptyFixture
        Component.onCompleted: restoreEveryIgnoredApp()
    }

    GallerySample {
        label: "two apps ignored 3 days and 16 days ago"
        stretch: true
        sampleWidth: 640

        AdoptIgnoreCard {
            Layout.fillWidth: true
            ignoreList: AdoptIgnoreModel {
                viewModel: fixture.viewModel
            }
        }
    }

    GallerySample {
        label: "nothing ignored"
        stretch: true
        sampleWidth: 640

        AdoptIgnoreCard {
            Layout.fillWidth: true
            ignoreList: AdoptIgnoreModel {
                viewModel: emptyFixture.viewModel
            }
        }
    }
}
