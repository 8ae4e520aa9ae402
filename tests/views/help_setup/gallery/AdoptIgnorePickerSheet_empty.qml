import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The picker when every adoptable app is ignored already.
Item {
    implicitWidth: picker.implicitWidth + 48
    implicitHeight: picker.implicitHeight + 48

    ShelfSetupFixture {
        id: fixture
        Component.onCompleted: ignoreEveryAdoptableApp()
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
