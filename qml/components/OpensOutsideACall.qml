import QtQuick
import QtQuick.Templates as T
import Zentaloop

// Declared inside a dialog: opens it when asked, once no call is on, in a turn of the event loop
// of its own. The call's screen lies above everything, and a dialog opened beneath it would take
// the call's keys; a page that shows as the dialog is asked for takes the keyboard first, and
// the dialog then takes it from the page.
Timer {
    id: opener

    required property T.Popup dialog
    // Asked for, and waiting for its turn (or for the call's end).
    property bool pending: false
    readonly property bool callOn: App.call.currentCall !== null

    function ask() {
        pending = true
        if (!callOn)
            restart()
    }

    interval: 0
    onCallOnChanged: {
        if (!callOn && pending)
            restart()
    }
    onTriggered: {
        if (!pending || callOn)
            return
        pending = false
        dialog.open()
    }
}
