pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design
import Tarnova.Views.Settings
import Tarnova.App

// The Help menu: a search field whose matching topics show right below it,
// "Tarnova Help", four topics, the two web pages, then the update check and
// About. Typing goes into the field as soon as the menu opens.
Menu {
    id: root

    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaHelpCommands helpCommands
    required property TarnovaHelpSearchRegistration helpSearch

    objectName: "helpMenu"
    title: Localized.text("Help")
    delegate: CommandMenuItem {}

    onOpened: searchField.forceActiveFocus()
    onClosed: root.helpSearch.clear()

    TextField {
        id: searchField
        objectName: "helpSearchField"
        width: root.width
        placeholderText: Localized.text("Search")
        text: root.helpSearch.query
        onTextEdited: root.helpSearch.query = text
        // Return takes the first result.
        onAccepted: {
            if (root.helpSearch.results.length > 0) {
                root.helpSearch.choose(0);
                root.dismiss();
            }
        }
        Keys.onDownPressed: root.currentIndex = 1
    }

    Instantiator {
        model: root.helpSearch.results
        delegate: MenuItem {
            required property var modelData
            required property int index
            objectName: "helpSearchResult" + index
            text: modelData.title
            onTriggered: root.helpSearch.choose(index)
        }
        onObjectAdded: (index, object) => root.insertItem(1 + index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
    }

    CommandMenuSeparator {}

    Action {
        objectName: "tarnovaHelpAction"
        // Shown as written.
        text: "Tarnova Help"
        shortcut: root.helpCommands.helpShortcut
        onTriggered: root.helpCommands.showHelp()
    }

    CommandMenuSeparator {
        id: topicsStart
    }

    Instantiator {
        model: root.helpCommands.topicItems
        delegate: MenuItem {
            required property var modelData
            text: modelData.title
            onTriggered: root.helpCommands.showTopic(modelData.topic)
        }
        onObjectAdded: (index, object) => {
            for (let position = 0; position < root.count; ++position) {
                if (root.itemAt(position) === topicsStart) {
                    root.insertItem(position + 1 + index, object);
                    return;
                }
            }
        }
        onObjectRemoved: (index, object) => root.removeItem(object)
    }

    CommandMenuSeparator {}

    Action {
        text: Localized.text("Report an Issue")
        onTriggered: root.helpCommands.reportIssue()
    }
    Action {
        text: Localized.text("Tarnova Website")
        onTriggered: root.helpCommands.openWebsite()
    }

    CommandMenuSeparator {}

    CheckForUpdatesView {
        updater: root.applicationCommands.updater
    }
    Action {
        objectName: "aboutAction"
        text: Localized.text("About Tarnova")
        onTriggered: root.applicationCommands.showAbout()
    }
}
