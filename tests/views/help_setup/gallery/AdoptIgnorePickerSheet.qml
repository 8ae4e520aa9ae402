import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The picker listing the apps adoptable now (placed by hand or by a package installer).
Item {
    implicitWidth: picker.implicitWidth + 48
    implicitHeight: picker.implicitHeight + 48

    ShelfSetupFixture {
        id: fixture
    }

    WindowBackdrop {
        anchors.fill: parent
    }

    AdoptIgnorePickerSheet {
        id: picker
        x: 24
        y: 24
        ignoreList: AdoptIgnoreModel {
            viewModel: fixture.viewModel
        }
        services: fixture.services
    }
}
