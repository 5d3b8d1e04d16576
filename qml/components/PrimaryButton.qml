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

    // The content row's width at rest (label, icon, the row's spacings) plus 32; reckoned from
    // the label's own width, which the row's may be narrower than.
    implicitWidth: buttonLabel.implicitWidth + (iconName !== "" ? 16 + 6 : 0) + 12 + 32
    // A layout keeps the button as wide as its label; a page that lets it be narrower (a
    // small desktop's window) gets the label wrapped, and the button taller, never cut.
    implicitHeight: Math.max(38, contentItem.implicitHeight + 16)
    Layout.minimumWidth: implicitWidth


    background: Rectangle {
        radius: Theme.radius
        color: !root.enabled ? Theme.surfaceAlt : root.down ? root.colorHover : root.colorBase

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }
    }

    // The stretching items at both ends keep icon and label centred at any width.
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
            color: root.enabled ? Theme.textOnPrimary : Theme.textDim
        }

        Label {
            id: buttonLabel

            objectName: "buttonLabel"
            text: root.text
            color: root.enabled ? Theme.textOnPrimary : Theme.textDim
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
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
