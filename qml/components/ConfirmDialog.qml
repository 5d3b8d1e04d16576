import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// A modal question before a destructive action, centred on the item that declares it: Yes runs
// the action (accepted), the other button, Escape or a press outside change nothing. Every
// opening puts the keyboard on the answer that changes nothing, with its focus ring, whatever
// the last opening left it on.
Dialog {
    id: dialog

    property alias question: questionLabel.text
    // "Cancel" or "No": the answer that keeps things as they are.
    property string refuseText: qsTr("Cancel")

    function _ringRefusal() {
        if (refuseButton.activeFocus && (refuseButton.focusReason === Qt.PopupFocusReason
                                         || refuseButton.focusReason === Qt.OtherFocusReason))
            refuseButton.focusReason = Qt.TabFocusReason
    }

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    // Fixed, so a new question does not resize the dialog around its own wrapped text.
    contentWidth: 320
    // Centred on its page, but never past the window's edges (a small desktop's window, where
    // the page is narrower than the popup).
    margins: Theme.spacingS
    padding: Theme.spacingL
    topPadding: Theme.spacingS
    modal: true
    focus: true
    onOpened: {
        refuseButton.forceActiveFocus(Qt.TabFocusReason)
        // Focus it already had is not given again, nor its reason changed.
        refuseButton.focusReason = Qt.TabFocusReason
    }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusLg
        border {
            width: 1
            color: Theme.divider
        }
    }

    header: Label {
        topPadding: Theme.spacingL
        leftPadding: Theme.spacingL
        rightPadding: Theme.spacingL
        text: dialog.title
        color: Theme.text
        font.pixelSize: Theme.fontSizeM
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + Theme.spacingL

        RowLayout {
            id: buttons

            anchors {
                left: parent.left
                right: parent.right
                top: parent.top
                leftMargin: Theme.spacingL
                rightMargin: Theme.spacingL
            }
            spacing: Theme.spacingS

            Item {
                Layout.fillWidth: true
            }

            SecondaryButton {
                id: refuseButton

                objectName: "refuseButton"
                text: dialog.refuseText
                onClicked: dialog.reject()
                // However the focus comes back to the question (Qt hands it to the control that
                // had it, or a dialog closing under it does), it keeps the ring; a click gives none.
                onActiveFocusChanged: dialog._ringRefusal()
                onFocusReasonChanged: dialog._ringRefusal()
            }

            PrimaryButton {
                objectName: "yesButton"
                text: qsTr("Yes")
                colorBase: Theme.accentRedFill
                colorHover: Theme.accentRedHi
                onClicked: dialog.accept()
            }
        }
    }

    ClosesAtSignOut {
        dialog: dialog
    }

    Label {
        id: questionLabel

        width: dialog.availableWidth
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        color: Theme.text
        font.pixelSize: Theme.fontSize
    }
}
