import QtQuick
import QtQuick.Layouts
import Tarnova.Views.Design
import Tarnova.Views.HelpSetup
import Tarnova.App

// The quit question while work runs, drawn as the program's sheets are: a
// window of its own, so that it can be asked whichever window (or none) has
// the focus. It opens on "Quit Tarnova", ringed, which Return chooses (or the
// button Tab moved to), as does the quit shortcut again; Escape, "Keep
// Running" and the window's close button keep the program running.
Window {
    id: root

    required property QuitQuestion question
    property bool activatedOnce: false

    objectName: "quitQuestion"
    title: Localized.text("Tarnova")
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    color: Colors.surfaceSolid
    width: 440
    height: column.implicitHeight + 2 * column.y
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    onClosing: root.question.keepRunning()
    // The window's first activation takes Tab's mark from the answer focused
    // as it was made: the answer takes the focus again, ringed.
    onActiveChanged: {
        if (active && !activatedOnce) {
            activatedOnce = true;
            keyboard.focusOpeningAnswer();
        }
    }

    SheetSurface {
        anchors.fill: parent
        radius: 0
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 2 * x
        spacing: 8
        focus: true
        Keys.onEscapePressed: root.question.keepRunning()
        Keys.onReturnPressed: event => event.accepted = keyboard.answerReturn()
        Keys.onEnterPressed: event => event.accepted = keyboard.answerReturn()
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.question.title
        Accessible.description: root.question.informativeText

        // The answers' keys, as on every sheet of the program.
        SheetKeyboard {
            id: keyboard
            sheet: column
        }

        Text {
            objectName: "quitTitle"
            Layout.fillWidth: true
            text: root.question.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito13Heavy
            color: Colors.ink
        }

        Text {
            objectName: "quitInformativeText"
            Layout.fillWidth: true
            text: root.question.informativeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Fonts.nunito11Semibold
            color: Colors.inkMuted
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 8

            Item {
                Layout.fillWidth: true
            }

            PillButton {
                id: keepRunning
                objectName: "keepRunningButton"
                title: root.question.keepRunningButtonTitle
                Accessible.name: title
                activeFocusOnTab: true
                SheetAnswer.declines: true
                onClicked: root.question.keepRunning()
            }

            PillButton {
                objectName: "quitButton"
                title: root.question.quitButtonTitle
                Accessible.name: title
                activeFocusOnTab: true
                SheetAnswer.isDefault: true
                // The answer to Return, filled as an alert's default button is.
                backgroundColor: Colors.accentFilled
                borderColor: Colors.accentFilled
                foregroundColor: Colors.surfaceSolid
                onClicked: root.question.quit()
            }
        }
    }

    Shortcut {
        sequence: root.question.quitShortcut
        onActivated: root.question.quit()
    }

    FocusRing {
        parent: root.contentItem
    }
}
