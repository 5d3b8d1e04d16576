import QtQuick
import QtQuick.Controls
import Zentaloop

// A scroll bar drawn from the theme. It shows whenever there is more to see than fits, so a
// long list tells at a glance how far it runs and its end is one drag away; the handle keeps a
// size a pointer can catch however long the content.
ScrollBar {
    id: root

    readonly property bool emphasised: pressed || hovered

    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? 32 / Math.max(32, width) : 32 / Math.max(32, height)
    padding: 2

    background: Rectangle {
        radius: Math.min(width, height) / 2
        color: root.emphasised ? Theme.surfaceAlt : "transparent"

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }
    }

    contentItem: Rectangle {
        objectName: "scrollHandle"
        implicitWidth: 6
        implicitHeight: 6
        radius: Math.min(width, height) / 2
        color: root.emphasised ? Theme.textSecondary : Theme.textDim

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }
    }
}
