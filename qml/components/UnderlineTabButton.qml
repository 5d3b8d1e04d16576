import QtQuick
import QtQuick.Controls
import Zentaloop

// A page tab: the current one in the primary colour, marked by a 2 px bar along its bottom edge.
TabButton {
    id: control

    // The label has the tab's width but for a little room at its ends.
    horizontalPadding: Theme.spacingXs

    contentItem: Label {
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.checked ? Theme.primaryText : Theme.textSecondary
        // A tab that cannot be chosen now looks so; the current one still says where one is.
        opacity: control.enabled || control.checked ? 1 : 0.45
        font.pixelSize: Theme.fontSize
        font.weight: control.checked ? Font.DemiBold : Font.Normal
        // The tabs share the bar equally: a label longer than its share ("Recharge mobile" in
        // the 480-px window) is drawn a little smaller rather than cut.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.fontSizeXs
    }
    background: Item {
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            color: control.checked ? Theme.primary : "transparent"
        }
    }

    FocusMark {
        shown: control.visualFocus
        gap: -2
    }
}
