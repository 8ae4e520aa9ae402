pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Cask
import Tarnova.Views.Fixtures

GalleryPage {
    id: page
    title: "CaskRowView: every action state; the adoption page's lines; an eyebrow"

    CaskViewsFixture {
        id: fixture
    }

    Repeater {
        model: fixture.cases

        CaskRowView {
            id: row
            required property string modelData
            required property int index
            Layout.preferredWidth: 860
            services: fixture.services
            entries: fixture.entryList({cask: fixture.cask(row.modelData), localState: fixture.localState(row.modelData),
                                        downloads: fixture.downloads(row.modelData)})
            entryIndex: 0
            eyebrow: row.index === 0 ? "Featured" : ""
            isAdoptPage: row.modelData === "adoptable"
        }
    }
}
