import QtQuick

// A layer or tab of the window, built with it: at once when it shows from the start, otherwise
// when the window builds the parts its first frame does not show, or as soon as it is to show
// if that comes first. Building is synchronous, so the part is complete the moment it is asked
// for; once built it lives as long as the window.
Loader {
    active: false

    onVisibleChanged: {
        if (visible)
            active = true
    }
    Component.onCompleted: {
        if (visible)
            active = true
    }
}
