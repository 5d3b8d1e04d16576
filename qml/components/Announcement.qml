import QtQuick
import QtQuick.Controls
import Zentaloop

// A text a screen reader says as soon as it appears or changes, wherever the focus is: a call's
// state, an error. It shows while it has something to say (an empty text hides it) and reads as
// an alert named by its text. Qt 6.4's accessibility bridge drops the event meant for alerts and
// passes a new name on as a mere property change, which a reader does not speak for an item
// away from the focus; what it speaks is an alert coming to show (AT-SPI
// "object:state-changed:showing"). So each new text shows the item afresh: hidden and shown
// again at once, before anything is drawn. A plain item around the text: Qt 6.4 reads a text
// item as a label whatever role it is given.
Item {
    id: note

    property string text
    property alias color: label.color
    property alias pixelSize: label.font.pixelSize
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias textFormat: label.textFormat
    // A text that changes while it shows (a count of seconds) is said as it comes to show; later
    // changes only renew its name, or the reader would say it again every second.
    property bool sayEachChange: true
    // What the reader was last given; empty for a moment while a new text is given.
    property string _said

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    visible: _said !== ""
    Accessible.role: Accessible.AlertMessage
    Accessible.name: _said

    onTextChanged: {
        if (!sayEachChange && _said !== "" && text !== "") {
            _said = text
            return
        }
        _said = ""
        _said = text
    }

    Label {
        id: label

        width: note.width
        text: note.text
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: Theme.fontSize
        // A word longer than the line (a file's path) is broken rather than cut off.
        wrapMode: Text.Wrap
        // The alert speaks for it.
        Accessible.ignored: true
    }
}
