import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The smallest help window, 760 by 520, on the longest page.
TarnovaHelpView {
    width: 760
    height: 520
    model: fixture.model

    HelpWindowFixture {
        id: fixture
        topic: "troubleshooting"
        brewVersion: "4.5.0"
    }
}
