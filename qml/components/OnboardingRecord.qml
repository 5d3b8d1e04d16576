import QtQuick
import Zentaloop

// Who has completed the onboarding on this installation, kept in the settings store as one
// comma-separated list. An entry is an account's e-mail as the session holds it (compared
// case-sensitively), or "_anon_": the onboarding was completed while nobody was signed in.
// Inside an entry "%" and "," are written %25 and %2C, so an address holding a comma stays one
// entry; any other address is stored as it is.
QtObject {
    id: record

    // The signed-in account's e-mail; empty while nobody is signed in.
    property string email: ""
    property alias seenEmails: store.seenEmails
    // Of its own: a settings object stores every property it declares.
    readonly property SettingsStore _store: SettingsStore {
        id: store

        property string seenEmails: ""

        category: "onboarding"
    }

    function _entry(key) {
        return key.replace(/%/g, "%25").replace(/,/g, "%2C")
    }

    function _entries() {
        return seenEmails.split(",").filter(entry => entry !== "")
    }

    function _withoutEntry(key) {
        const unwanted = _entry(key)
        return _entries().filter(entry => entry !== unwanted).join(",")
    }

    function _onboardingKeyForCurrentUser() {
        return email !== "" ? email : "_anon_"
    }

    function hasSeenOnboarding(key) {
        return key !== "" && _entries().indexOf(_entry(key)) >= 0
    }

    function markOnboardingSeen(key) {
        if (key === "" || hasSeenOnboarding(key))
            return
        seenEmails = seenEmails === "" ? _entry(key) : seenEmails + "," + _entry(key)
    }

    function forgetOnboardingForCurrentUser() {
        seenEmails = _withoutEntry(_onboardingKeyForCurrentUser())
    }

    // An onboarding completed while nobody was signed in belongs to the first account that
    // signs in afterwards; a later account on this installation still gets to see it.
    function handOverAnonymousOnboarding() {
        if (email === "" || !hasSeenOnboarding("_anon_"))
            return
        markOnboardingSeen(email)
        seenEmails = _withoutEntry("_anon_")
    }

    function completedByCurrentUser() {
        markOnboardingSeen(_onboardingKeyForCurrentUser())
        handOverAnonymousOnboarding()
    }
}
