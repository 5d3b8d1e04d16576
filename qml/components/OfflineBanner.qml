import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// A red strip that slides down from the window's top edge while the system is offline. It lies
// over the content, so its coming and going moves nothing beneath it.
Rectangle {
    id: root

    readonly property bool offline: !App.network.online

    height: offline ? 44 : 0
    visible: height > 0
    clip: true
    color: Theme.accentRedFill

    Behavior on height {
        NumberAnimation {
            duration: Theme.animFast
            // The easing curve is missing from 6.4's type information.
            easing.type: Easing.OutQuad // qmllint disable
        }
    }

    // Seen whenever the window is, signed in or not: while it is, the service is re-checked
    // after a failure, so that the banner goes once the service is back.
    Binding {
        target: App.network
        property: "bannerOnScreen"
        value: root.Window.visibility !== Window.Minimized && root.Window.visibility !== Window.Hidden
    }

    RowLayout {
        id: row

        anchors {
            fill: parent
            leftMargin: Theme.spacingM
            rightMargin: Theme.spacingM
        }
        spacing: Theme.spacingS

        // Held at its size: a layout would give the icon its four-fold image size and clip it.
        AppIcon {
            objectName: "offlineIcon"
            name: "wifi-off"
            color: Theme.textOnPrimary
            size: 16
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }

        Label {
            objectName: "offlineMessage"
            text: qsTr("No internet connection")
            color: Theme.textOnPrimary
            font.pixelSize: Theme.fontSizeS
            font.weight: Font.DemiBold
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        Label {
            objectName: "offlineTagline"
            visible: row.width > 460
            text: qsTr("Calls and SMS are unavailable until connectivity is back.")
            color: Theme.textOnPrimary
            opacity: 0.85
            font.pixelSize: Theme.fontSizeXs
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
}
