import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The filled button of a page's main action; colorHover is its pressed fill.
Button {
    id: root

    property string iconName: ""
    property color colorBase: Theme.primary
    property color colorHover: Theme.primaryHover

    implicitWidth: contentItem.implicitWidth + 32
    implicitHeight: 38

    background: Rectangle {
        radius: Theme.radius
        color: !root.enabled ? Theme.surfaceAlt : root.down ? root.colorHover : root.colorBase

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }
    }

    // The stretching items at both ends keep icon and label centred at any width.
    contentItem: RowLayout {
        spacing: 6

        Item { Layout.fillWidth: true }

        // Held at its size: a layout would give the icon its four-fold image size, which
        // overflows the button.
        AppIcon {
            objectName: "buttonIcon"
            visible: root.iconName !== ""
            name: root.iconName
            size: 16
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            color: root.enabled ? Theme.textOnPrimary : Theme.textDim
        }

        Label {
            objectName: "buttonLabel"
            text: root.text
            color: root.enabled ? Theme.textOnPrimary : Theme.textDim
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
        }

        Item { Layout.fillWidth: true }
    }

    FocusMark {
        shown: root.visualFocus
    }
}
