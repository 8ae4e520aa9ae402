import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The help window at its opening size on the gettingStarted page.
TarnovaHelpView {
    model: fixture.model

    HelpWindowFixture {
        id: fixture
        topic: "gettingStarted"
        brewVersion: "4.5.0"
    }
}
