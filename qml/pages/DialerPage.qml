import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

Rectangle {
    id: page

    // On a small desktop's window (480 high) the page is tighter, so the Call button and the
    // whole keypad stay in view, the tariff line and an error included.
    readonly property bool compact: height < 560
    // The keys take the room left under them beside the Call button and an error, from 44 up
    // to their full 60: at any height between the window's two sizes Call stays in view.
    readonly property int keySize: {
        const below = (compact ? 0 : content.spacing + Theme.spacingM) + content.spacing
                      + callBtn.Layout.preferredHeight
                      + (callError.visible ? content.spacing + callError.implicitHeight : 0)
                      + content.spacing
        const room = (content.height - keypad.y - below - 3 * keypad.rowSpacing) / 4
        return Math.max(44, Math.min(60, Math.floor(room)))
    }

    objectName: "dialerPage"
    color: Theme.background
    // The window gives the page the focus when it shows; the number field takes it on.
    onActiveFocusChanged: {
        if (activeFocus)
            numberField.forceActiveFocus()
    }

    ColumnLayout {
        id: content

        readonly property bool canCall: digitsOnly(numberField.text).length >= 4
                                        && App.call.unavailableReason === ""

        function digitsOnly(s) {
            return s.replace(/[+\s\-().*#]/g, "")
        }

        function placeCall() {
            if (canCall)
                App.call.placeCall(numberField.text)
        }

        function priceSummary() {
            const parts = []
            if (App.price.passEnabled && App.price.passPrice.length > 0) {
                parts.push(qsTr("Call 2 hours %1").arg(App.price.passPrice))
                if (App.price.priceCall.length > 0)
                    parts.push(qsTr("Std %1").arg(App.price.priceCall))
            } else if (App.price.priceCall.length > 0) {
                parts.push(qsTr("Call %1").arg(App.price.priceCall))
            }
            if (App.price.priceSms.length > 0)
                parts.push(qsTr("SMS %1").arg(App.price.priceSms))
            return parts.join("  \u00b7  ")
        }

        function pressKey(digit) {
            numberField.text += digit
            App.sip.playDtmfTone(digit)
            const call = App.call.currentCall
            if (call && call.state === SipCall.Confirmed)
                call.sendDtmf(digit)
        }

        anchors {
            fill: parent
            margins: page.compact ? Theme.spacingM : Theme.spacingL
        }
        spacing: page.compact ? Theme.spacingS : Theme.spacingM

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: page.compact ? 48 : 60
            color: Theme.surface
            radius: Theme.radiusLg
            border.width: 1
            border.color: numberField.activeFocus ? Theme.primary : Theme.divider

            Behavior on border.color { ColorAnimation { duration: Theme.animFast } }

            RowLayout {
                id: numberRow

                anchors {
                    fill: parent
                    leftMargin: Theme.spacingM
                    rightMargin: Theme.spacingS
                }
                spacing: 0

                TextField {
                    id: numberField

                    objectName: "numberField"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    placeholderText: qsTr("Enter a number")
                    placeholderTextColor: Theme.textDim
                    color: Theme.text
                    // A long number takes a smaller size, down to 16, before the field scrolls;
                    // measured against the card's row, whose width does not follow the field.
                    font.pixelSize: Math.max(16, Math.min(22, Math.floor(
                        22 * (numberRow.width - (backspaceBtn.visible ? backspaceBtn.width : 0)
                              - leftPadding - rightPadding) / Math.max(1, numberMetrics.advanceWidth))))
                    font.weight: Font.Normal
                    horizontalAlignment: TextInput.AlignHCenter
                    background: null
                    Accessible.name: qsTr("Number to call")

                    onTextChanged: App.price.setQuery(text)
                    Keys.onReturnPressed: content.placeCall()

                    // The number stays across a sign-out for the same account only.
                    AccountText {
                        field: numberField
                        value: App.call.typedNumber
                        onEdited: text => App.call.typedNumber = text
                    }

                    TextMetrics {
                        id: numberMetrics

                        font.pixelSize: 22
                        text: numberField.text
                    }
                }

                ToolButton {
                    id: backspaceBtn

                    objectName: "backspaceBtn"
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    visible: numberField.text.length > 0
                    hoverEnabled: true
                    Accessible.name: qsTr("Backspace")
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    ToolTip.text: qsTr("Long-press to clear")

                    onClicked: numberField.text = numberField.text.slice(0, -1)
                    onPressAndHold: numberField.clear()

                    background: Rectangle {
                        radius: Theme.radius
                        color: backspaceBtn.hovered ? Theme.surfaceAlt : "transparent"
                    }
                    contentItem: Item {
                        AppIcon {
                            anchors.centerIn: parent
                            name: "backspace"
                            color: Theme.textSecondary
                            size: 18
                        }
                    }

                    FocusMark {
                        shown: backspaceBtn.visualFocus
                        gap: -2
                    }
                }
            }
        }

        Rectangle {
            objectName: "tariffLine"
            Layout.fillWidth: true
            Layout.preferredHeight: priceCol.implicitHeight + Theme.spacingM
            visible: App.price.hasResult || App.price.loading
            color: Theme.primarySoft
            radius: Theme.radius

            RowLayout {
                anchors {
                    fill: parent
                    leftMargin: Theme.spacingM
                    rightMargin: Theme.spacingM
                }
                spacing: Theme.spacingS

                BusyIndicator {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    running: App.price.loading
                    visible: App.price.loading
                }

                ColumnLayout {
                    id: priceCol

                    objectName: "priceCol"
                    Layout.fillWidth: true
                    visible: App.price.hasResult
                    spacing: 2

                    Label {
                        objectName: "countryLine"
                        Layout.fillWidth: true
                        text: App.price.country
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        font.weight: Font.DemiBold
                    }
                    Label {
                        objectName: "priceSummary"
                        Layout.fillWidth: true
                        text: content.priceSummary()
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSizeS
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        Item {
            visible: !page.compact
            Layout.preferredHeight: Theme.spacingS
        }

        // One stop in the Tab chain: the arrow keys move between the keys, Space or Return
        // presses one, and Tab comes back to the key last used.
        GridLayout {
            id: keypad

            property int tabKey: 0

            function focusNeighbour(index, columnStep, rowStep) {
                const column = index % columns + columnStep
                const row = Math.floor(index / columns) + rowStep
                if (column < 0 || column >= columns || row < 0 || row * columns >= keys.count)
                    return
                keys.itemAt(row * columns + column).forceActiveFocus(Qt.TabFocusReason)
            }

            Layout.alignment: Qt.AlignHCenter
            columns: 3
            columnSpacing: Theme.spacingL
            rowSpacing: page.compact ? Theme.spacingS : Theme.spacingM

            Repeater {
                id: keys

                model: [
                    { digit: "1", letters: "" },
                    { digit: "2", letters: "ABC" },
                    { digit: "3", letters: "DEF" },
                    { digit: "4", letters: "GHI" },
                    { digit: "5", letters: "JKL" },
                    { digit: "6", letters: "MNO" },
                    { digit: "7", letters: "PQRS" },
                    { digit: "8", letters: "TUV" },
                    { digit: "9", letters: "WXYZ" },
                    { digit: "*", letters: "" },
                    { digit: "0", letters: "+" },
                    { digit: "#", letters: "" }
                ]

                Item {
                    id: key

                    required property var modelData
                    required property int index

                    objectName: "key" + modelData.digit
                    Layout.preferredWidth: page.keySize
                    Layout.preferredHeight: page.keySize
                    scale: tapArea.pressed ? 0.94 : 1.0
                    activeFocusOnTab: index === keypad.tabKey
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.digit
                    Accessible.onPressAction: content.pressKey(modelData.digit)
                    onActiveFocusChanged: {
                        if (activeFocus)
                            keypad.tabKey = index
                    }
                    Keys.onSpacePressed: event => {
                        if (!event.isAutoRepeat)
                            content.pressKey(modelData.digit)
                    }
                    Keys.onLeftPressed: keypad.focusNeighbour(index, -1, 0)
                    Keys.onRightPressed: keypad.focusNeighbour(index, 1, 0)
                    Keys.onUpPressed: keypad.focusNeighbour(index, 0, -1)
                    Keys.onDownPressed: keypad.focusNeighbour(index, 0, 1)

                    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

                    Rectangle {
                        id: keyBg

                        anchors.fill: parent
                        radius: width / 2
                        border.width: 1
                        border.color: Theme.divider
                        color: tapArea.pressed ? Theme.primaryMuted
                                               : tapArea.containsMouse ? Theme.surfaceAlt : Theme.surface

                        Behavior on color { ColorAnimation { duration: Theme.animFast } }
                    }

                    Column {
                        anchors.centerIn: parent
                        spacing: 0

                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: key.modelData.digit
                            color: Theme.text
                            font.pixelSize: 22
                            font.weight: Font.Light
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: key.modelData.letters
                            visible: text.length > 0
                            // At 8 px and in the dim colour it drew too faint to read.
                            color: Theme.textSecondary
                            font.pixelSize: 9
                            font.weight: Font.Medium
                            font.letterSpacing: 1.2
                        }
                    }

                    MouseArea {
                        id: tapArea

                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor

                        onClicked: content.pressKey(key.modelData.digit)
                        // A hold is never a click; only 0 gives it a meaning.
                        onPressAndHold: {
                            if (key.modelData.digit === "0")
                                numberField.text += "+"
                        }
                    }

                    FocusMark {
                        shown: key.activeFocus
                        controlRadius: Theme.radiusPill
                    }
                }
            }
        }

        Item {
            visible: !page.compact
            Layout.preferredHeight: Theme.spacingM
        }

        Button {
            id: callBtn

            objectName: "callBtn"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 180
            Layout.preferredHeight: 44
            padding: 0
            text: qsTr("Call")
            enabled: content.canCall
            Accessible.description: App.call.unavailableReason

            onClicked: content.placeCall()

            background: Rectangle {
                radius: Theme.radiusPill
                color: !callBtn.enabled ? Theme.surfaceAlt
                                        : callBtn.down ? Theme.accentGreenFillHi : Theme.accentGreenFill

                Behavior on color { ColorAnimation { duration: Theme.animFast } }
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8

                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "phone-fill"
                        color: callBtn.enabled ? "white" : Theme.textDim
                        size: 17
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: callBtn.text
                        color: callBtn.enabled ? "white" : Theme.textDim
                        font.pixelSize: Theme.fontSizeL
                        font.weight: Font.DemiBold
                    }
                }
            }

            FocusMark {
                shown: callBtn.visualFocus
                controlRadius: Theme.radiusPill
            }
        }

        // Said at once: the focus stays on the number field or the Call button. While no call
        // can be placed, it says why Call is greyed.
        FormError {
            id: callError

            objectName: "callError"
            text: App.call.callError !== "" ? App.call.callError : App.call.unavailableReason
            horizontalAlignment: Text.AlignHCenter
        }

        Item { Layout.fillHeight: true }
    }
}
