import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The full-width main button of a sign-in or sign-up card. While its request runs (busy) it is
// disabled, but its label stays readable.
Button {
    id: control

    property bool busy: false

    Layout.fillWidth: true
    implicitHeight: 44
    font.pixelSize: Theme.fontSize
    font.weight: Font.DemiBold

    background: Rectangle {
        radius: Theme.radius
        color: !control.enabled ? Theme.surfaceAlt : control.down ? Theme.primaryHover : Theme.primary

        Behavior on color { ColorAnimation { duration: Theme.animFast } }
    }
    contentItem: Label {
        text: control.text
        font: control.font
        color: control.enabled || control.busy ? Theme.textOnPrimary : Theme.textDim
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FocusMark {
        shown: control.visualFocus
    }
}
