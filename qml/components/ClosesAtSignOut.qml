import QtQml
import Zentaloop

// Declared inside a dialog or sheet: closes it when the session ends (sign-out, a sign-out
// forced by the service, account deletion), so nothing opened for one account can act once the
// next may be signing in.
QtObject {
    // A Popup or a FileDialog: both close(), and share no type that says so.
    required property var dialog
    readonly property bool signedIn: App.session.authenticated

    // After the dialog has closed: what else it holds of the session goes too.
    signal sessionEnded()

    onSignedInChanged: {
        if (signedIn)
            return
        dialog.close()
        sessionEnded()
    }
}
