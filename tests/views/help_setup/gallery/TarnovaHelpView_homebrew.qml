import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The help window at its opening size on the homebrew page.
TarnovaHelpView {
    model: fixture.model

    HelpWindowFixture {
        id: fixture
        topic: "homebrew"
        brewVersion: "4.5.0"
    }
}
