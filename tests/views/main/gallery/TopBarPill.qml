import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "TopBarPill"

    GallerySample {
        label: "greedy off, greedy on, Update All idle, running and held back"
        TopBarPill { symbol: "circle"; label: "Greedy" }
        TopBarPill {
            symbol: "checkmark.circle.fill"
            label: "Greedy"
            foreground: Colors.amberText
            fill: Colors.amberFill
            edge: Colors.amberStroke
        }
        TopBarPill {
            symbol: "arrow.clockwise"
            label: "Update All"
            foreground: Colors.amberText
            fill: Colors.amberFill
            edge: Colors.amberStroke
        }
        TopBarPill {
            showsProgress: true
            label: "Updating…"
            enabled: false
            foreground: Colors.amberText
            fill: Colors.amberFill
            edge: Colors.amberStroke
        }
    }
}
