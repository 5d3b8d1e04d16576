import QtQuick
import QtQuick.Controls
import Zentaloop

// Something the user must learn whatever page shows, said inside a dialog of its own that
// takes the keyboard: its text through the error component (a screen reader hears an alert),
// one OK to close it. The text's item is named after the dialog (objectName + "Reason").
// Said with say(), it opens once no call is on: the call's screen lies above everything, and an
// alert opened beneath it would take the call's keys.
Dialog {
    id: alert

    property string text

    function say() {
        opener.ask()
    }

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 0) - 2 * Theme.spacingXl)
    padding: Theme.spacingL
    topPadding: Theme.spacingS
    modal: true
    focus: true

    onOpened: ok.forceActiveFocus(Qt.TabFocusReason)

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusLg
        border {
            width: 1
            color: Theme.divider
        }
    }
    header: Label {
        padding: Theme.spacingL
        bottomPadding: 0
        text: alert.title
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

            anchors {
                right: parent.right
                top: parent.top
                rightMargin: Theme.spacingL
            }
            text: qsTr("OK")
            onClicked: alert.close()
        }
    }

    OpensOutsideACall {
        id: opener

        dialog: alert
    }

    FormError {
        objectName: alert.objectName + "Reason"
        width: alert.availableWidth
        // Laid out once shown: a long text laid out in a dialog not yet placed loops on its
        // height.
        text: alert.visible ? alert.text : ""

        pixelSize: Theme.fontSize
    }
}
