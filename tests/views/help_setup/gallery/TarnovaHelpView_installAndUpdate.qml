import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The help window at its opening size on the installAndUpdate page.
TarnovaHelpView {
    model: fixture.model

    HelpWindowFixture {
        id: fixture
        topic: "installAndUpdate"
        brewVersion: "4.5.0"
    }
}
