pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.Fixtures

GalleryPage {
    title: "Fonts and colours"

    Repeater {
        model: [Fonts.baloo28Heavy, Fonts.baloo18Heavy, Fonts.baloo16Heavy, Fonts.nunito13Heavy, Fonts.nunito13Semibold,
                Fonts.nunito12Heavy, Fonts.nunito11Semibold, Fonts.nunito10Semibold, Fonts.nunito9Heavy, Fonts.mono10_5]

        Text {
            required property font modelData
            text: modelData.family + " " + modelData.weight + " — Tarnova ÄÉŁ 0123456789"
            textFormat: Text.PlainText
            font: modelData
            color: Colors.ink
        }
    }

    Text {
        text: "Catalogue text at the current scale"
        textFormat: Text.PlainText
        font: Fonts.catalogFont(Fonts.nunito, 11, Font.DemiBold, Appearance.catalogTextScale)
        color: Colors.inkMuted
    }
}
