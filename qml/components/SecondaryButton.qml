import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The outlined button of secondary and cancel actions.
Button {
    id: root

    property string iconName: ""

    // The content row's width at rest (label, icon, the row's spacings) plus 32; reckoned from
    // the label's own width, which the row's may be narrower than.
    implicitWidth: buttonLabel.implicitWidth + (iconName !== "" ? 16 + 6 : 0) + 12 + 32
    // A layout keeps the button as wide as its label; a page that lets it be narrower (a
    // small desktop's window) gets the label wrapped, and the button taller, never cut.
    implicitHeight: Math.max(38, contentItem.implicitHeight + 16)
    Layout.minimumWidth: implicitWidth


    background: Rectangle {
        radius: Theme.radius
        border.width: 1
        border.color: Theme.divider
        color: root.down ? Theme.surfaceHover : root.hovered ? Theme.surfaceAlt : Theme.surface

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }
    }

    // The label's id makes the assignment immediate, which costs nothing here: the style's own
    // content is replaced whatever.
    contentItem: RowLayout { // qmllint disable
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
            id: buttonLabel

            objectName: "buttonLabel"
            text: root.text
            color: root.enabled ? Theme.text : Theme.textDim
            font.pixelSize: Theme.fontSize
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.maximumWidth: parent.width - (root.iconName !== "" ? 16 + 6 : 0) - 12
        }

        Item { Layout.fillWidth: true }
    }

    FocusMark {
        shown: root.visualFocus
    }
}
