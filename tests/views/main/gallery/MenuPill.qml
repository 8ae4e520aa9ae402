import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "MenuPill"
    implicitHeight: 260

    GallerySample {
        label: "closed, and open with its popover"
        MenuPill {
            symbol: "clock"
            label: "Year"
            rows: [{"value": 0, "title": "30 Days"}, {"value": 2, "title": "Year"}]
            current: 2
            menuWidth: 150
        }
        MenuPill {
            symbol: "arrow.up.arrow.down"
            label: "Most Popular"
            rows: [{"value": 0, "title": "Most Popular"}, {"value": 1, "title": "Name (A→Z)"},
                   {"value": 2, "title": "Name (Z→A)"}]
            current: 0
            menuShown: true
        }
    }
}
