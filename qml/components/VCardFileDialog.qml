import QtQuick
import QtQuick.Dialogs
import Zentaloop

// The platform's file picker for one existing file. A document of its own, loaded by address
// the first time the picker opens, so that the dialog libraries load then and not with the
// window; its texts come from the page that opens it.
FileDialog {
    id: picker

    objectName: "importPicker"
    fileMode: FileDialog.OpenFile

    ClosesAtSignOut {
        dialog: picker
    }
}
