import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// An error of a form, said where the user is: beside the field to correct, inside the dialog
// or step that holds the keyboard, never on what a layer covers. A screen reader meets it as an
// alert named by its text, announced when it shows. A plain item around the text: Qt 6.4 reads
// a text item as a label whatever role it is given.
Item {
    id: note

    property alias text: label.text
    property alias horizontalAlignment: label.horizontalAlignment
    property alias pixelSize: label.font.pixelSize

    Layout.fillWidth: true
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    visible: text !== ""
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Label {
        id: label

        width: note.width
        textFormat: Text.PlainText
        color: Theme.accentRedText
        font.pixelSize: Theme.fontSizeS
        wrapMode: Text.WordWrap
        // The alert speaks for it.
        Accessible.ignored: true
    }
}
