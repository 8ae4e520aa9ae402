import QtQuick
import Tarnova.Views.Design
import Tarnova.Views.Settings

// A widget's control: its button while idle, the working pill while its
// task runs, and a status pill once it has ended or when nothing is newer.
Item {
    id: root

    property int action: MaintenancePageModel.Button
    property string buttonTitle
    property string workingTitle
    property string doneTitle
    property string upToDateTitle
    property color buttonBackground: Colors.accentFill
    property color buttonBorder: Colors.accentStroke
    property color buttonForeground: Colors.accentText
    property bool buttonEnabled: true

    signal triggered()

    implicitWidth: action === MaintenancePageModel.Working ? working.implicitWidth
                   : action === MaintenancePageModel.Button ? button.implicitWidth : status.implicitWidth
    implicitHeight: button.implicitHeight

    PillButton {
        id: button
        objectName: "actionButton"
        visible: root.action === MaintenancePageModel.Button
        title: root.buttonTitle
        enabled: root.buttonEnabled
        backgroundColor: root.buttonBackground
        borderColor: root.buttonBorder
        foregroundColor: root.buttonForeground
        onClicked: root.triggered()
    }

    WorkingPill {
        id: working
        objectName: "actionWorking"
        visible: root.action === MaintenancePageModel.Working
        title: root.workingTitle
    }

    StatusPill {
        id: status
        objectName: "actionStatus"
        visible: root.action === MaintenancePageModel.Done || root.action === MaintenancePageModel.UpToDate
        title: root.action === MaintenancePageModel.Done ? root.doneTitle : root.upToDateTitle
    }
}
