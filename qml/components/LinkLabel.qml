import QtQuick
import QtQuick.Controls
import Zentaloop

// A text link of a form. A click, Space or Return follows it, unless the form is busy and the
// link is inert (its look does not change then). A plain item around the text: Qt 6.4 reads a
// text item as a label and a control by its own kind, whatever role either is given, and a
// screen reader is to hear "link".
Item {
    id: link

    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property bool inert: false

    signal activated()

    function follow() {
        if (!inert)
            activated()
    }

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: follow()
    Keys.onSpacePressed: event => {
        if (!event.isAutoRepeat)
            follow()
    }

    Label {
        id: label

        anchors.fill: parent
        textFormat: Text.PlainText
        color: Theme.primaryText
        font.pixelSize: Theme.fontSizeS
        // The link speaks for it.
        Accessible.ignored: true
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
