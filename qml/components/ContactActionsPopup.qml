import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The action sheet of a row that stands for a phone number. It carries out nothing itself:
// every button emits a signal for the holding page and closes the sheet. A dialog named by
// the contact, so a screen reader says whose sheet it is. Every opening puts the keyboard on its
// first harmless action, SMS (a call costs, Delete destroys), whatever the last opening used.
Dialog {
    id: root

    property string contactName
    property string contactPhone
    property string contactInitials: "?"
    property int contactIndex: -1
    property bool showSecondary: true
    property bool canEdit: true
    property bool canDelete: true
    // Why Call is greyed, said in the sheet; empty while a call can be placed.
    property string callUnavailableReason: App.call.unavailableReason
    readonly property bool _secondaryVisible: showSecondary && (canEdit || canDelete)
    // Set once a button has acted: the sheet still takes clicks while it fades out, and one
    // opening carries out one action.
    property bool _acted: false

    signal actionRequested(string action, string number)
    signal editRequested(int index)
    signal deleteRequested(int index, string name)

    component ActionTile: Item {
        id: tile

        property string label
        property string iconName
        property color iconColor: Theme.primary
        property color bgColor: Theme.primaryMuted

        signal triggered()

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 76
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: tile.triggered()
        Keys.onSpacePressed: event => {
            if (!event.isAutoRepeat)
                tile.triggered()
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: Theme.radius
            color: tileMouse.containsMouse ? Theme.surfaceAlt : "transparent"

            Behavior on color {
                ColorAnimation { duration: Theme.animFast }
            }

            FocusMark {
                shown: tile.activeFocus
                gap: 0
            }
        }

        Column {
            anchors.centerIn: parent
            spacing: 4

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                radius: 18
                color: tile.enabled ? tile.bgColor : Theme.surfaceAlt

                AppIcon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    color: tile.enabled ? tile.iconColor : Theme.textDim
                    size: 18
                }
            }

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.label
                color: tile.enabled ? Theme.textSecondary : Theme.textDim
                font.pixelSize: Theme.fontSizeXs
            }
        }

        MouseArea {
            id: tileMouse

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.triggered()
        }
    }

    // A button, which a screen reader announces as one (a delegate reads as a list item).
    component RowAction: Button {
        id: rowAction

        property string label
        property color textColor: Theme.text

        signal triggered()

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 38
        text: label
        hoverEnabled: true
        onClicked: rowAction.triggered()

        background: Rectangle {
            radius: Theme.radius
            color: rowAction.hovered ? Theme.surfaceAlt : "transparent"

            Behavior on color {
                ColorAnimation { duration: Theme.animFast }
            }
        }
        contentItem: Label {
            text: rowAction.label
            color: rowAction.textColor
            font.pixelSize: Theme.fontSizeS
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        FocusMark {
            shown: rowAction.visualFocus
            gap: -2
        }
    }

    // Runs a button's emission and closes the sheet, unless a button of this opening has acted.
    function _act(emit) {
        if (root._acted)
            return
        root._acted = true
        emit()
        root.close()
    }

    function _primary(action) {
        root._act(() => root.actionRequested(action, root.contactPhone))
    }

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 320
    // Centred on its page, but never past the window's edges (a small desktop's window, where
    // the page is narrower than the popup).
    margins: Theme.spacingS
    padding: 0
    title: contactName
    modal: true
    focus: true

    onAboutToShow: _acted = false
    onOpened: smsTile.forceActiveFocus(Qt.TabFocusReason)

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: Theme.radiusLg + 3
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(0, 0, 0, 0.06)
        }

        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusLg
            color: Theme.surface
            border.width: 1
            border.color: Theme.divider
        }
    }

    header: null
    footer: null

    // The SMS tile's id makes the assignment immediate, which costs nothing here: the sheet's
    // content is built with it whatever.
    contentItem: ColumnLayout { // qmllint disable
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.spacingL
            spacing: Theme.spacingM

            Rectangle {
                Layout.preferredWidth: 48
                Layout.preferredHeight: 48
                radius: 24
                color: Theme.primaryMuted

                Label {
                    objectName: "initialsLabel"
                    anchors.centerIn: parent
                    text: root.contactInitials
                    textFormat: Text.PlainText
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontSizeM
                    font.bold: true
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "nameLabel"
                    Layout.fillWidth: true
                    text: root.contactName
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Label {
                    objectName: "phoneLabel"
                    Layout.fillWidth: true
                    text: root.contactPhone
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    font.family: Theme.monoFontFamily
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingM
            Layout.bottomMargin: Theme.spacingM
            Layout.leftMargin: Theme.spacingS
            Layout.rightMargin: Theme.spacingS
            columns: 4
            rowSpacing: 0
            columnSpacing: 0

            ActionTile {
                objectName: "callAction"
                enabled: root.callUnavailableReason === ""
                Accessible.description: root.callUnavailableReason
                label: qsTr("Call")
                iconName: "phone"
                iconColor: "white"
                bgColor: Theme.accentGreenFill
                onTriggered: root._primary("call")
            }

            ActionTile {
                id: smsTile

                objectName: "smsAction"
                label: qsTr("SMS")
                iconName: "chat"
                onTriggered: root._primary("sms")
            }

            ActionTile {
                objectName: "airtimeAction"
                label: qsTr("Recharge")
                iconName: "smartphone-plus"
                onTriggered: root._primary("airtime")
            }

            ActionTile {
                objectName: "databundleAction"
                label: qsTr("Data")
                iconName: "globe"
                onTriggered: root._primary("databundle")
            }
        }

        FormError {
            objectName: "callUnavailableLine"
            Layout.leftMargin: Theme.spacingL
            Layout.rightMargin: Theme.spacingL
            Layout.bottomMargin: Theme.spacingM
            text: root.callUnavailableReason
            horizontalAlignment: Text.AlignHCenter
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            visible: root._secondaryVisible
            color: Theme.divider
        }

        RowLayout {
            objectName: "secondaryRow"
            Layout.fillWidth: true
            Layout.margins: Theme.spacingS
            visible: root._secondaryVisible
            spacing: 0

            RowAction {
                objectName: "editAction"
                visible: root.canEdit
                label: qsTr("Edit")
                onTriggered: root._act(() => root.editRequested(root.contactIndex))
            }

            Rectangle {
                objectName: "secondaryDivider"
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                visible: root.canEdit && root.canDelete
                color: Theme.divider
            }

            RowAction {
                objectName: "deleteAction"
                visible: root.canDelete
                label: qsTr("Delete")
                textColor: Theme.accentRedText // not an error: the label of a destructive action
                onTriggered: root._act(() => root.deleteRequested(root.contactIndex, root.contactName))
            }
        }
    }

    ClosesAtSignOut {
        dialog: root
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 140
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                property: "scale"
                from: 0.95
                to: 1
                duration: 140
                easing.type: Easing.OutBack
            }
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            to: 0
            duration: 100
        }
    }
}
