import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The help window at its opening size on the adoption page.
TarnovaHelpView {
    model: fixture.model

    HelpWindowFixture {
        id: fixture
        topic: "adoption"
        brewVersion: "4.5.0"
    }
}
