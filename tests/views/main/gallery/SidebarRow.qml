import QtQuick
import Tarnova.Views.Fixtures
import Tarnova.Views.Main

GalleryPage {
    title: "SidebarRow"

    GallerySample {
        label: "selected; a badge; a plain count; nothing; a long title"
        Column {
            width: 225
            SidebarRow { width: parent.width; title: "Browse"; symbol: "square.grid.2x2"; selected: true }
            SidebarRow { width: parent.width; title: "Updates"; symbol: "arrow.triangle.2.circlepath"; trailing: "badge"; badgeCount: 3 }
            SidebarRow { width: parent.width; title: "Installed"; symbol: "arrow.down.to.line"; trailing: "count"; plainCount: 12 }
            SidebarRow { width: parent.width; title: "Shelf Setup"; symbol: "books.vertical" }
            SidebarRow { width: parent.width; title: "Office & Writing and Everything Else"; symbol: "doc.richtext"; trailing: "count"; plainCount: 1234 }
        }
    }
}
