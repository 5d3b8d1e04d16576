import QtQuick
import QtQuick.Layouts
import Zentaloop

// An error of a form, said where the user is: beside the field to correct, inside the dialog
// or step that holds the keyboard, never on what a layer covers. A screen reader meets it as an
// alert named by its text, announced when it shows.
Announcement {
    Layout.fillWidth: true
    color: Theme.accentRedText
    pixelSize: Theme.fontSizeS
}
