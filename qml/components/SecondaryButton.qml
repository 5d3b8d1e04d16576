import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The outlined button of secondary and cancel actions.
Button {
    id: root

    property string iconName: ""

    implicitWidth: contentItem.implicitWidth + 32
    implicitHeight: 38

    background: Rectangle {
        radius: Theme.radius
        border.width: 1
        border.color: Theme.divider
        color: root.down ? Theme.surfaceHover : root.hovered ? Theme.surfaceAlt : Theme.surface

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }
    }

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
            color: root.enabled ? Theme.text : Theme.textDim
        }

        Label {
            objectName: "buttonLabel"
            text: root.text
            color: root.enabled ? Theme.text : Theme.textDim
            font.pixelSize: Theme.fontSize
            font.weight: Font.Medium
        }

        Item { Layout.fillWidth: true }
    }

    FocusMark {
        shown: root.visualFocus
    }
}
