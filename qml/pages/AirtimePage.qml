import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// Tab page: send airtime or a data bundle to a prepaid mobile number, paid from the balance.
// The flow lives in App.airtime; the page shows the sections of its current phase.
Rectangle {
    id: root

    readonly property int phase: App.airtime.phase
    readonly property int kind: App.airtime.kind
    readonly property bool busy: App.airtime.inFlight
    // The number the flow on screen was looked up for, as typed and trimmed.
    property string _lookedUpPhone
    // A step's first control takes the focus when the step shows: the number field, or the
    // section of offers, of the confirmation or of the result, so the next Tab goes into it
    // (Confirm & send is never pressed by a key meant for the step before). While a request
    // runs nothing shown can take it (focusing a disabled or hidden item would drop the focus
    // altogether), and it waits where it is.
    readonly property Item _stepFocus: {
        const target = phase === AirtimeVM.Listing ? (kind === AirtimeVM.DataBundle ? planSection : amountSection)
                     : phase === AirtimeVM.Confirming ? confirmSection
                     : phase === AirtimeVM.Sent ? sentSection
                     : phase === AirtimeVM.Idle || phase === AirtimeVM.Failed ? phoneField : null
        return target && target.visible && target.enabled ? target : null
    }

    function _splitDescription(raw) {
        const parts = raw.split("=")
        return {
            primary: parts[0].trim(),
            secondary: parts.length > 1 ? parts[1].trim() : ""
        }
    }

    // Fills %1, %2… in one pass, so a value that itself holds "%2" stays as it is.
    function _fill(template, values) {
        return template.replace(/%(\d)/g, (match, n) => n >= 1 && n <= values.length ? values[n - 1] : match)
    }

    // reset() brings the view model back to airtime; the tab the user chose stays.
    function _resetFlow() {
        const chosenKind = App.airtime.kind
        App.airtime.reset()
        if (App.airtime.kind !== chosenKind)
            App.airtime.setKind(chosenKind)
    }

    // Offers and estimates belong to the number they were looked up for: once the field names
    // another number, they are dropped before anything can be sent (also when a reply for the
    // old number arrives late).
    function _dropStaleFlow() {
        const pending = phase === AirtimeVM.Listing || phase === AirtimeVM.Estimating
                        || phase === AirtimeVM.Confirming
        if (pending && phoneField.text.trim() !== _lookedUpPhone)
            _resetFlow()
    }

    function _lookUp() {
        if (!lookUpButton.enabled)
            return
        _lookedUpPhone = phoneField.text.trim()
        App.airtime.lookup(phoneField.text)
    }

    objectName: "airtimePage"
    color: Theme.background

    // The window gives the page the focus when it shows; the number field takes it on.
    onActiveFocusChanged: {
        if (activeFocus && phoneField.enabled)
            phoneField.forceActiveFocus()
    }
    // After a failure the number is selected, so the next keys replace it. A confirmation shows
    // its buttons whole as it opens, at any height of the window.
    on_StepFocusChanged: {
        if (!_stepFocus || !visible || !enabled)
            return
        if (_stepFocus === phoneField && phase === AirtimeVM.Failed)
            phoneField.selectAll()
        _stepFocus.forceActiveFocus()
        if (_stepFocus === confirmSection)
            follower.show(confirmSection, confirmButtons)
    }

    onVisibleChanged: {
        if (visible && App.airtime.draftPhone !== "") {
            phoneField.text = App.airtime.draftPhone
            App.airtime.draftPhone = ""
        }
    }

    Component.onCompleted: App.airtime.reset()

    Connections {
        target: App.airtime

        function onPhaseChanged() {
            if (root.phase !== AirtimeVM.Listing && root.phase !== AirtimeVM.Estimating)
                amountSection.pickedAmount = ""
            root._dropStaleFlow()
        }

        // A purchase to a number whose earlier one may have gone through waits for the user's
        // answer. The confirmation it came back to takes the keyboard as a step does; the
        // question hands it back to Confirm & send, which asked it, not to the step.
        function onHeldQuestionChanged() {
            if (App.airtime.heldQuestion !== "") {
                if (confirmSection.activeFocus)
                    confirmButton.forceActiveFocus()
                heldDialog.open()
            } else {
                heldDialog.close()
            }
        }
    }

    FocusInView {
        id: follower

        flickable: scroll.contentItem as Flickable
    }

    ScrollView {
        id: scroll

        anchors.fill: parent
        anchors.margins: Theme.spacingL
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: Theme.spacingM

            TabBar {
                id: tabs

                objectName: "kindTabs"
                Layout.fillWidth: true
                Accessible.name: qsTr("Top-up type")
                // A purchase on its way stays on screen until its reply says how it went, and one
                // whose outcome is unknown until the user starts a new top-up.
                enabled: root.phase !== AirtimeVM.Sending && !App.airtime.outcomeUnknown
                currentIndex: root.kind
                onCurrentIndexChanged: {
                    if (currentIndex !== App.airtime.kind)
                        App.airtime.setKind(currentIndex)
                }

                background: Item {}

                UnderlineTabButton {
                    objectName: "airtimeTab"
                    text: qsTr("Mobile Recharge")
                }

                UnderlineTabButton {
                    objectName: "dataTab"
                    text: qsTr("Mobile Data")
                }
            }

            Label {
                Layout.fillWidth: true
                text: root.kind === AirtimeVM.DataBundle
                      ? qsTr("Send mobile data to any prepaid phone worldwide.")
                      : qsTr("Send a mobile recharge to any prepaid phone worldwide.")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize
                wrapMode: Text.WordWrap
            }

            Section {
                Layout.fillWidth: true
                title: qsTr("Recipient")

                // The button goes under the field where both side by side would leave the field
                // too narrow for a number (a small desktop's window).
                GridLayout {
                    Layout.fillWidth: true
                    columns: width < 360 ? 1 : 2
                    columnSpacing: Theme.spacingS
                    rowSpacing: Theme.spacingS

                    TextField {
                        id: phoneField

                        objectName: "phoneField"
                        Layout.fillWidth: true
                        enabled: !root.busy
                        placeholderText: qsTr("+225 07 12 34 56 78")
                        Accessible.name: qsTr("Recipient")
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        font.pixelSize: Theme.fontSizeM
                        onTextChanged: root._dropStaleFlow()
                        Keys.onReturnPressed: root._lookUp()

                        // The number stays across a sign-out for the same account only.
                        AccountText {
                            field: phoneField
                            value: App.airtime.typedPhone
                            onEdited: text => App.airtime.typedPhone = text
                        }
                    }

                    PrimaryButton {
                        id: lookUpButton

                        // A number whose top-up may have gone through is not looked up again
                        // until the user starts a new top-up.
                        readonly property bool held: App.airtime.outcomeUnknown
                                                     && App.airtime.holds(phoneField.text)

                        objectName: "lookUpButton"
                        text: qsTr("Look up")
                        enabled: phoneField.text.length >= 6 && !root.busy && !held
                        onClicked: root._lookUp()
                    }
                }

                Label {
                    objectName: "lookUpHeldLine"
                    Layout.fillWidth: true
                    visible: lookUpButton.held
                    text: qsTr("Look up is held for this number: its last top-up may have gone through. Check History, then choose Send another.")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    wrapMode: Text.WordWrap
                }
            }

            Section {
                id: amountSection

                property string pickedAmount

                objectName: "amountSection"
                Layout.fillWidth: true
                visible: root.kind === AirtimeVM.Airtime
                         && (root.phase === AirtimeVM.Listing || root.phase === AirtimeVM.Estimating)
                         && App.airtime.topupAmounts.length > 0
                title: qsTr("Choose an amount")

                Label {
                    Layout.fillWidth: true
                    visible: App.session.currency !== ""
                    text: qsTr("Charged from your Zentaloop balance (%1).").arg(App.session.currency)
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeXs
                    wrapMode: Text.WordWrap
                }

                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    rowSpacing: Theme.spacingS
                    columnSpacing: Theme.spacingS

                    Repeater {
                        model: App.airtime.topupAmounts

                        Rectangle {
                            id: tile

                            required property string modelData
                            required property int index
                            readonly property bool isPicked: amountSection.pickedAmount === modelData
                            readonly property bool isDisabled: root.busy && !isPicked
                            readonly property string rawDesc: index < App.airtime.topupDescriptions.length
                                                              ? App.airtime.topupDescriptions[index] : ""
                            readonly property var splitDesc: root._splitDescription(rawDesc)
                            readonly property string primaryText: {
                                if (splitDesc.primary !== "")
                                    return splitDesc.primary
                                return App.session.currency !== "" ? modelData + " " + App.session.currency
                                                                   : modelData
                            }
                            readonly property string secondaryText: splitDesc.secondary !== ""
                                                                    ? "= " + splitDesc.secondary : ""

                            // The estimate already on its way is not asked for again: two
                            // answers to one question could offer the confirmation twice.
                            function pick() {
                                if (root.busy)
                                    return
                                amountSection.pickedAmount = modelData
                                App.airtime.estimate(modelData, "")
                            }

                            objectName: "amountTile" + index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 64
                            radius: Theme.radius
                            border.width: 1
                            border.color: isPicked || tileArea.containsMouse ? Theme.primary : Theme.divider
                            color: isPicked ? Theme.primaryMuted
                                            : (tileArea.containsMouse ? Theme.primarySoft : Theme.surface)
                            opacity: isDisabled ? 0.5 : 1.0
                            // Drawn dimmed, it is disabled: out of the Tab chain and read so.
                            enabled: !isDisabled
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: secondaryText !== "" ? primaryText + " " + secondaryText
                                                                  : primaryText
                            Accessible.checkable: true
                            Accessible.checked: isPicked
                            Accessible.onPressAction: pick()
                            Keys.onSpacePressed: event => {
                                if (!event.isAutoRepeat)
                                    pick()
                            }

                            Behavior on color {
                                ColorAnimation { duration: Theme.animFast }
                            }
                            Behavior on border.color {
                                ColorAnimation { duration: Theme.animFast }
                            }
                            Behavior on opacity {
                                NumberAnimation { duration: Theme.animFast }
                            }

                            Column {
                                anchors.centerIn: parent
                                width: parent.width - 2 * Theme.spacingS
                                spacing: 2

                                Label {
                                    width: parent.width
                                    text: tile.primaryText
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    color: tile.isPicked ? Theme.primaryText : Theme.text
                                    font.pixelSize: Theme.fontSize
                                    font.weight: Font.DemiBold
                                }

                                Label {
                                    width: parent.width
                                    visible: text !== ""
                                    text: tile.secondaryText
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    color: Theme.textSecondary
                                    font.pixelSize: 10
                                }
                            }

                            BusyIndicator {
                                anchors.top: parent.top
                                anchors.right: parent.right
                                anchors.margins: 4
                                width: 16
                                height: 16
                                visible: running
                                running: tile.isPicked && root.busy
                            }

                            MouseArea {
                                id: tileArea

                                anchors.fill: parent
                                enabled: !root.busy
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: tile.pick()
                            }

                            FocusMark {
                                shown: tile.activeFocus
                            }
                        }
                    }
                }
            }

            Section {
                id: planSection

                objectName: "planSection"
                Layout.fillWidth: true
                visible: root.kind === AirtimeVM.DataBundle && root.phase === AirtimeVM.Listing
                         && App.airtime.dataBundleProducts.length > 0
                title: qsTr("Choose a mobile data plan")

                Repeater {
                    model: App.airtime.dataBundleProducts

                    Rectangle {
                        id: plan

                        required property var modelData
                        required property int index

                        function pick() {
                            if (!root.busy)
                                App.airtime.estimate(modelData.productId, modelData.price)
                        }

                        objectName: "planRow" + index
                        Layout.fillWidth: true
                        // Taller where a narrow page wraps the plan's name.
                        Layout.preferredHeight: Math.max(56, planLine.implicitHeight + 2 * Theme.spacingS)
                        radius: Theme.radius
                        border.width: 1
                        border.color: Theme.divider
                        color: planArea.containsMouse ? Theme.surfaceAlt : "transparent"
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.description + ", " + planPrice.text
                        Accessible.onPressAction: pick()
                        Keys.onSpacePressed: event => {
                            if (!event.isAutoRepeat)
                                pick()
                        }

                        Behavior on color {
                            ColorAnimation { duration: Theme.animFast }
                        }

                        RowLayout {
                            id: planLine

                            anchors.fill: parent
                            anchors.leftMargin: Theme.spacingM
                            anchors.rightMargin: Theme.spacingM
                            spacing: Theme.spacingM

                            Label {
                                Layout.fillWidth: true
                                text: plan.modelData.description
                                textFormat: Text.PlainText
                                color: Theme.text
                                wrapMode: Text.WordWrap
                            }

                            Label {
                                id: planPrice

                                text: plan.modelData.price + " " + App.session.currency
                                textFormat: Text.PlainText
                                color: Theme.primaryText
                                font.weight: Font.DemiBold
                            }
                        }

                        MouseArea {
                            id: planArea

                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: plan.pick()
                        }

                        FocusMark {
                            shown: plan.activeFocus
                        }
                    }
                }
            }

            Section {
                id: confirmSection

                // Each caption above its value, and the buttons one under the other, where side
                // by side they would cut the number the money goes to (a small desktop's window).
                readonly property bool narrow: width < 320

                objectName: "confirmSection"
                Layout.fillWidth: true
                visible: root.phase === AirtimeVM.Confirming || root.phase === AirtimeVM.Sending
                title: qsTr("Confirm the recharge")

                GridLayout {
                    Layout.fillWidth: true
                    columns: confirmSection.narrow ? 1 : 2
                    columnSpacing: Theme.spacingL
                    rowSpacing: confirmSection.narrow ? 2 : Theme.spacingS

                    ConfirmCaption {
                        text: qsTr("Number")
                    }

                    Label {
                        objectName: "confirmNumber"
                        Layout.fillWidth: true
                        text: App.airtime.phone
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.monoFontFamily
                        font.weight: Font.DemiBold
                        wrapMode: Text.WrapAnywhere
                    }

                    ConfirmCaption {
                        text: qsTr("Carrier")
                    }

                    ConfirmValue {
                        objectName: "confirmCarrier"
                        text: App.airtime.carrier
                    }

                    ConfirmCaption {
                        text: qsTr("Country")
                    }

                    ConfirmValue {
                        objectName: "confirmCountry"
                        text: App.airtime.country
                    }

                    ConfirmCaption {
                        text: qsTr("Delivered")
                    }

                    ConfirmValue {
                        objectName: "deliveredValue"
                        text: App.airtime.deliveredCurrency !== ""
                              ? App.airtime.deliveredAmount + " " + App.airtime.deliveredCurrency
                              : App.airtime.deliveredAmount
                        color: Theme.accentGreenText
                        font.weight: Font.DemiBold
                    }
                }

                Label {
                    objectName: "reminderLine"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: App.airtime.reminder
                    textFormat: Text.PlainText
                    color: Theme.accentOrangeText
                    font.pixelSize: Theme.fontSizeS
                    wrapMode: Text.WordWrap
                }

                GridLayout {
                    id: confirmButtons

                    objectName: "confirmButtons"
                    Layout.alignment: Qt.AlignRight
                    Layout.fillWidth: confirmSection.narrow
                    columns: confirmSection.narrow ? 1 : 2
                    columnSpacing: Theme.spacingS
                    rowSpacing: Theme.spacingS

                    SecondaryButton {
                        objectName: "cancelButton"
                        Layout.fillWidth: confirmSection.narrow
                        text: qsTr("Cancel")
                        enabled: !root.busy
                        onClicked: root._resetFlow()
                    }

                    PrimaryButton {
                        id: confirmButton

                        objectName: "confirmButton"
                        Layout.fillWidth: confirmSection.narrow
                        text: root.phase === AirtimeVM.Sending ? qsTr("Sending…") : qsTr("Confirm & send")
                        enabled: !root.busy
                        colorBase: Theme.accentGreenFill
                        colorHover: Theme.accentGreenFillHi
                        onClicked: App.airtime.confirm()
                    }
                }
            }

            Section {
                id: sentSection

                objectName: "sentSection"
                Layout.fillWidth: true
                visible: root.phase === AirtimeVM.Sent
                title: qsTr("Recharge sent")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS

                    AppIcon {
                        name: "check"
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        color: Theme.accentGreen
                        size: 24
                    }

                    Label {
                        objectName: "resultLine"
                        Layout.fillWidth: true
                        text: root._fill(qsTr("%1 %2 delivered to %3"),
                                         [App.airtime.deliveredFinalAmount, App.airtime.deliveredCurrency,
                                          App.airtime.recipient])
                        textFormat: Text.PlainText
                        color: Theme.text
                        wrapMode: Text.WordWrap
                    }
                }

                Label {
                    objectName: "pinLine"
                    Layout.fillWidth: true
                    visible: App.airtime.pinCode !== ""
                    text: qsTr("PIN code: %1").arg(App.airtime.pinCode)
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.bold: true
                }

                PrimaryButton {
                    objectName: "sendAnotherButton"
                    Layout.alignment: Qt.AlignRight
                    text: qsTr("Send another")
                    onClicked: root._resetFlow()
                }
            }

            FormError {
                objectName: "errorLine"
                text: App.airtime.lastError
            }

            // After a purchase of unknown outcome nothing is bought again until the user says so.
            PrimaryButton {
                objectName: "startOverButton"
                Layout.alignment: Qt.AlignRight
                visible: App.airtime.outcomeUnknown
                text: qsTr("Send another")
                onClicked: root._resetFlow()
            }

            Item {
                Layout.preferredHeight: Theme.spacingL
            }
        }
    }

    ConfirmDialog {
        id: heldDialog

        objectName: "heldDialog"
        title: qsTr("Send again?")
        question: App.airtime.heldQuestion
        onAccepted: App.airtime.confirmHeld()
        // Cancel, Escape, a press outside or a sign-out: nothing is bought.
        onClosed: {
            if (App.airtime.heldQuestion !== "")
                App.airtime.declineHeld()
        }
    }

    component ConfirmCaption: Label {
        Layout.preferredWidth: 130
        color: Theme.textSecondary
        wrapMode: Text.WordWrap
    }

    component ConfirmValue: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        color: Theme.text
        wrapMode: Text.WordWrap
    }
}
