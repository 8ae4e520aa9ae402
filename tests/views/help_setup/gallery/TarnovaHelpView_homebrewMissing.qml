import QtQuick
import Tarnova.Views.HelpSetup
import Tarnova.Views.HelpSetupFixtures

// The Homebrew Setup page while no version of brew is known, with the install hint.
TarnovaHelpView {
    model: fixture.model

    HelpWindowFixture {
        id: fixture
        topic: "homebrew"
        brewVersion: ""
    }
}
