pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tarnova.Views.Design

// The three-step text-size slider with its step labels under it. Reading
// out, it names the step it stands on; the labels themselves stay silent
// (the slider's keys reach every step), but a click on one chooses its step.
ColumnLayout {
    id: root

    property int position
    // The three step labels.
    property var labels: []
    property string accessibleValue
    // The slider's own value as the user moves it; the owner stores the step.
    signal moved(real value)

    spacing: 8

    T.Slider {
        id: slider
        objectName: "textSizeSlider"
        Layout.fillWidth: true
        implicitWidth: 240
        implicitHeight: 22
        from: 0
        to: 2
        stepSize: 1
        snapMode: T.Slider.SnapAlways
        value: root.position
        onMoved: root.moved(slider.value)
        Accessible.name: Localized.text("Text size")
        Accessible.description: root.accessibleValue

        background: Item {
            x: slider.leftPadding
            y: slider.topPadding + (slider.availableHeight - height) / 2
            width: slider.availableWidth
            height: 4

            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Colors.inkFainter
            }

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Colors.accent
            }

            Repeater {
                model: 3

                Rectangle {
                    required property int index
                    x: index * (parent.width - width) / 2
                    y: (parent.height - height) / 2
                    width: 6
                    height: 6
                    radius: 3
                    color: index <= slider.value ? Colors.accent : Colors.inkFainter
                }
            }
        }

        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + (slider.availableHeight - height) / 2
            implicitWidth: 18
            implicitHeight: 18
            radius: 9
            color: Colors.fixedCream
            border.width: 2
            border.color: Colors.accent
        }
    }

    // A step's label; pressing it chooses that step, as a press on the step itself does.
    component StepLabel: Text {
        id: stepLabel

        required property int step

        signal chosen(int step)

        objectName: "textSizeLabel" + step
        textFormat: Text.PlainText
        font: Fonts.nunito11Semibold
        color: Colors.inkMuted

        TapHandler {
            onTapped: stepLabel.chosen(stepLabel.step)
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    // Under the first step, the middle one and the last one.
    Item {
        Layout.fillWidth: true
        implicitHeight: first.implicitHeight
        Accessible.ignored: true

        StepLabel {
            id: first
            step: 0
            anchors.left: parent.left
            text: root.labels[0] ?? ""
            onChosen: step => root.moved(step)
        }

        StepLabel {
            step: 1
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.labels[1] ?? ""
            onChosen: step => root.moved(step)
        }

        StepLabel {
            step: 2
            anchors.right: parent.right
            text: root.labels[2] ?? ""
            onChosen: step => root.moved(step)
        }
    }
}
