pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tarnova.Views.Design
import Tarnova.App

// The Help menu: a search field whose matching topics (or a line saying that
// none matches) show right below it, "Tarnova Help", the other help topics,
// the two web pages, then the update check and About. Typing goes into the
// field as soon as the menu opens.
Menu {
    id: root

    required property TarnovaApplicationCommands applicationCommands
    required property TarnovaHelpCommands helpCommands
    required property TarnovaHelpSearchRegistration helpSearch

    objectName: "helpMenu"
    title: Localized.text("&Help")
    delegate: CommandMenuItem {}

    onOpened: searchField.forceActiveFocus()
    onClosed: root.helpSearch.clear()

    TextField {
        id: searchField
        objectName: "helpSearchField"
        width: root.width
        placeholderText: Localized.text("Search")
        // The placeholder is one word; read out, the field says what it searches.
        Accessible.name: Localized.text("Search Help")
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
            text: modelData.text
            Accessible.name: modelData.title
            onTriggered: root.helpSearch.choose(index)
        }
        onObjectAdded: (index, object) => root.insertItem(1 + index, object)
        onObjectRemoved: (index, object) => root.removeItem(object)
    }

    MenuItem {
        id: emptyLine
        objectName: "helpSearchEmpty"
        // The item's own text escapes the query's "&", so that it makes no
        // mnemonic; the line shows the query as typed.
        text: root.helpSearch.emptyItemText
        Accessible.name: root.helpSearch.emptyText
        // Nothing to choose; it is read, so in an ink that reads on the menu
        // rather than the style's faint one for a disabled item.
        enabled: false
        visible: text.length > 0
        height: visible ? implicitHeight : 0
        contentItem: Text {
            text: root.helpSearch.emptyText
            textFormat: Text.PlainText
            // The whole query, on as many lines as it takes.
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            font: emptyLine.font
            color: Colors.inkMuted
        }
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
            objectName: "helpTopicItem" + modelData.topic
            text: modelData.text
            Accessible.name: modelData.title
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

    Action {
        objectName: "checkForUpdatesAction"
        text: Localized.text("Check for Updates…")
        onTriggered: root.applicationCommands.checkForUpdates()
    }
    Action {
        objectName: "aboutAction"
        text: Localized.text("About Tarnova")
        onTriggered: root.applicationCommands.showAbout()
    }
}
