import QtQuick
import QtQuick.Controls
import Zentaloop

// The pop-up the service pushed (App.pushedPopup), shown as plain text in a dialog of our own,
// so markup in it can neither restyle the window nor make it fetch anything. One dialog: a
// pop-up that comes while it is open replaces its title and text. One that comes during a call
// waits for the call's end, as the call's screen lies above everything. The pop-up is the
// session's: when its session ends, the dialog closes, or is never opened if it was waiting.
Dialog {
    id: popup

    property string text: App.pushedPopup.text
    readonly property bool unread: App.pushedPopup.unread
    // Waiting for a call's end to open.
    readonly property bool waiting: opener.pending && opener.callOn

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 0) - 2 * Theme.spacingXl)
    // A long text scrolls inside the dialog, which never outgrows the window.
    height: Math.min(implicitHeight, (parent ? parent.height : 0) - 2 * Theme.spacingXl)
    padding: Theme.spacingL
    topPadding: Theme.spacingS
    modal: true
    focus: true
    title: App.pushedPopup.title !== "" ? App.pushedPopup.title : qsTr("Zentaloop")

    // Each text is read from its start; it takes the keyboard, so a screen reader reads it and
    // the arrows scroll it.
    onAboutToShow: scroll.flick.contentY = 0
    onOpened: body.forceActiveFocus()

    onUnreadChanged: {
        if (unread) {
            opener.ask()
            return
        }
        // A sign-out hangs the call up before it ends the session: a pop-up waiting for the
        // call's end is dropped, not opened for whoever signs in next.
        opener.pending = false
        close()
    }
    onClosed: App.pushedPopup.dismiss()

    OpensOutsideACall {
        id: opener

        dialog: popup
    }

    // Drawn from the theme like every other dialog: the style's palette does not reach the
    // contents of a dialog left open while the palette changes, which would keep the old one's
    // text on the new one's background.
    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusLg
        border {
            width: 1
            color: Theme.divider
        }
    }
    // A long title wraps rather than being cut short.
    header: Label {
        objectName: "serverPopupTitle"
        padding: Theme.spacingL
        bottomPadding: 0
        text: popup.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.text
        font.pixelSize: Theme.fontSizeM
        font.weight: Font.DemiBold
    }
    footer: Item {
        implicitHeight: ok.implicitHeight + Theme.spacingL

        PrimaryButton {
            id: ok

            objectName: "serverPopupOk"
            anchors {
                right: parent.right
                top: parent.top
                rightMargin: Theme.spacingL
            }
            text: qsTr("OK")
            onClicked: popup.accept()
        }
    }

    ScrollView {
        id: scroll

        readonly property Flickable flick: contentItem as Flickable

        // Arrows move a line, Page Up and Down a page, Home and End to either end.
        function scrollBy(step) {
            flick.contentY = Math.max(0, Math.min(flick.contentY + step, flick.contentHeight - flick.height))
        }

        objectName: "serverPopupScroll"
        width: parent.width
        height: parent.height
        contentWidth: availableWidth
        // Room for the scroll bar beside the text, not over it.
        rightPadding: contentHeight > height ? ScrollBar.vertical.width + Theme.spacingXs : 0
        ScrollBar.vertical: ThemedScrollBar {
            parent: scroll
            x: scroll.width - width
            y: scroll.topPadding
            height: scroll.availableHeight
        }

        Label {
            id: body

            objectName: "serverPopupText"
            width: scroll.availableWidth
            text: popup.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            // Room for the focus ring drawn inside the scrolling area.
            padding: Theme.spacingXs + 2
            activeFocusOnTab: true
            Keys.onUpPressed: scroll.scrollBy(-3 * font.pixelSize)
            Keys.onDownPressed: scroll.scrollBy(3 * font.pixelSize)
            Keys.onPressed: event => {
                const page = scroll.flick.height - 2 * font.pixelSize
                if (event.key === Qt.Key_PageUp)
                    scroll.scrollBy(-page)
                else if (event.key === Qt.Key_PageDown)
                    scroll.scrollBy(page)
                else if (event.key === Qt.Key_Home)
                    scroll.scrollBy(-scroll.flick.contentHeight)
                else if (event.key === Qt.Key_End)
                    scroll.scrollBy(scroll.flick.contentHeight)
                else
                    return
                event.accepted = true
            }

            FocusMark {
                shown: body.activeFocus
                gap: -2
            }
        }
    }
}
