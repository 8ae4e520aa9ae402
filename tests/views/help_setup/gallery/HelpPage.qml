import QtQuick
import QtQuick.Layouts
import Tarnova.Views.HelpSetup
import Tarnova.Views.Fixtures

GalleryPage {
    title: "HelpPage: a page with one section and one button alone"

    GallerySample {
        label: "at 560 wide"
        stretch: true
        sampleWidth: 560

        HelpPage {
            title: "Adopting Apps"
            subtitle: "Let Homebrew manage apps you installed before you used Tarnova."
            sections: [{
                title: "What Changes",
                icon: "arrow.triangle.2.circlepath",
                paragraphs: ["Adopting hands an app you installed yourself over to Homebrew. The app stays where it is with your settings and data."]
            }]
            buttons: [{ label: "Show Adoptable Apps", style: HelpWindowModel.Prominent, action: 5 }]
            Layout.fillWidth: true
        }
    }
}
