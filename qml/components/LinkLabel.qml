import QtQuick
import QtQuick.Controls
import Zentaloop

// A text link of a form. A click, Space or Return follows it, unless the form is busy and the
// link is inert (its look does not change then).
Label {
    id: link

    property bool inert: false

    signal activated()

    function follow() {
        if (!inert)
            activated()
    }

    color: Theme.primary
    font.pixelSize: Theme.fontSizeS
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: follow()
    Keys.onSpacePressed: event => {
        if (!event.isAutoRepeat)
            follow()
    }
    Keys.onReturnPressed: event => {
        if (!event.isAutoRepeat)
            follow()
    }

    MouseArea {
        anchors.fill: parent
        // 6.4's type information gives qmllint neither the cursor shape nor Qt's cursors.
        cursorShape: Qt.PointingHandCursor // qmllint disable

        onClicked: link.follow()
    }

    FocusMark {
        shown: link.activeFocus
        controlRadius: 3
        gap: 1
    }
}
