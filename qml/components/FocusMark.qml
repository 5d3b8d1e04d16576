import QtQuick
import Zentaloop

// The keyboard-focus ring of a custom control, declared inside it: a 2 px line in the theme's
// focus colour, a small gap outside the control's edge. The control says when it shows: a Qt
// Quick Controls control for its visual focus (Tab, Backtab), so a click leaves no ring behind;
// a plain item for its active focus, which it takes only from the keyboard or the program.
Rectangle {
    id: mark

    required property bool shown
    // The corner of the control the ring follows.
    property real controlRadius: Theme.radius
    // Pixels between the control's edge and the ring; a negative gap draws the ring inside the
    // control, for one that is flush with a clipping edge (a list row).
    property int gap: 2

    objectName: "focusMark"
    anchors {
        fill: parent
        margins: -(gap + border.width)
    }
    radius: controlRadius > 0 ? Math.max(0, controlRadius + gap + border.width) : 0
    visible: shown
    color: "transparent"
    border {
        width: 2
        color: Theme.focusRing
    }
}
