import QtQuick
import QtQuick.Controls
import Zentaloop

// An icon-only tool button; its text is the tooltip and the name a screen reader announces.
ToolButton {
    id: control

    property string iconName
    property int iconSize: 16

    implicitWidth: 32
    implicitHeight: 32
    Accessible.name: text
    ToolTip.visible: hovered && text !== ""
    ToolTip.text: text


    background: Rectangle {
        radius: Theme.radius
        color: control.hovered ? Theme.surfaceAlt : "transparent"
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: control.iconName
            color: Theme.textSecondary
            size: control.iconSize
        }
    }

    FocusMark {
        shown: control.visualFocus
    }
}
