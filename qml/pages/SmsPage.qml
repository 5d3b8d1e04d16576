import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// Tab page: compose and send an SMS, and the list of the SMS sent from the account.
Rectangle {
    id: root

    signal actionRequested(string action, string number)

    function initialsOf(name) {
        if (!name)
            return "?"
        const pieces = name.split(/\s+/).filter(piece => piece.length > 0)
        let result = ""
        for (let i = 0; i < pieces.length && result.length < 2; ++i)
            result += pieces[i].charAt(0).toUpperCase()
        return result.length > 0 ? result : "?"
    }

    // Counted as the service bills: every character of the GSM 7-bit alphabet and its extension
    // table counts one; any other character makes the whole message Unicode.
    function smsSegments(text) {
        if (!text)
            return { chars: 0, perSeg: 160, segments: 0, unicode: false }
        const gsm = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 \r\n"
                  + "@£$¥èéùìòÇØøÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ!\"#%&'()*+,-./:;<=>?¡ÄÖÑÜ§¿äöñüà^{}\\[~]|€"
        let unicode = false
        for (let i = 0; i < text.length && !unicode; ++i)
            unicode = gsm.indexOf(text.charAt(i)) < 0
        const perSeg = unicode ? 70 : 160
        return {
            chars: text.length,
            perSeg: perSeg,
            segments: Math.max(1, Math.ceil(text.length / perSeg)),
            unicode: unicode
        }
    }

    function _openActions(destination) {
        if (destination === "")
            return
        const name = App.contacts.displayNameFor(destination)
        actionsPopup.contactName = name !== "" ? name : destination
        actionsPopup.contactPhone = destination
        actionsPopup.contactInitials = initialsOf(name)
        actionsPopup.open()
    }

    objectName: "smsPage"
    color: Theme.background

    // The window gives the page the focus when it shows: the destination takes it, or the
    // message once a destination is there.
    onActiveFocusChanged: {
        if (activeFocus)
            (destField.text === "" ? destField : bodyField).forceActiveFocus()
    }

    onVisibleChanged: {
        if (!visible)
            return
        if (App.session.authenticated)
            App.sms.reload()
        if (App.sms.draftDestination !== "") {
            destField.text = App.sms.draftDestination
            App.sms.draftDestination = ""
        }
    }

    Component.onCompleted: {
        if (App.session.authenticated)
            App.sms.reload()
    }

    Connections {
        target: App.sms

        // A send to a number whose earlier send may have gone out waits for the user's answer.
        function onHeldQuestionChanged() {
            if (App.sms.heldQuestion !== "")
                heldDialog.open()
            else
                heldDialog.close()
        }
    }

    // The page scrolls where the window is too low for the form and a useful part of the list
    // (a small desktop's window); the list keeps its own scrolling.
    Flickable {
        id: pageScroll

        objectName: "smsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, pageColumn.implicitHeight + 2 * Theme.spacingL)
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ThemedScrollBar {}
    }

    FocusInView {
        flickable: pageScroll
    }

    ColumnLayout {
        id: pageColumn

        // Held by the page's scroller, declared here to keep the page's order.
        parent: pageScroll.contentItem
        anchors.fill: parent
        anchors.margins: Theme.spacingL
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true

            Label {
                text: qsTr("Messages")
                color: Theme.text
                font.pixelSize: Theme.fontSizeL
                font.weight: Font.DemiBold
            }

            Item {
                Layout.fillWidth: true
            }

            IconToolButton {
                objectName: "refreshButton"
                text: qsTr("Refresh")
                iconName: "refresh"
                onClicked: App.sms.reload()
            }
        }

        Section {
            Layout.fillWidth: true
            title: qsTr("New message")

            Label {
                text: qsTr("To")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeS
                font.weight: Font.Medium
            }

            TextField {
                id: destField

                objectName: "destField"
                Layout.fillWidth: true
                placeholderText: qsTr("+33 6 12 34 56 78")
                inputMethodHints: Qt.ImhDialableCharactersOnly
                Accessible.name: qsTr("To")

                // The recipient and the message stay across a sign-out for the same account only.
                AccountText {
                    field: destField
                    value: App.sms.typedDestination
                    onEdited: text => App.sms.typedDestination = text
                }
            }

            Label {
                id: contactHint

                // Looked up again whenever the address book changes, as it does once read.
                readonly property string match: destField.text !== "" && App.contacts.total > 0
                                                ? App.contacts.displayNameFor(destField.text) : ""

                objectName: "contactHint"
                Layout.fillWidth: true
                Layout.leftMargin: 4
                visible: match !== ""
                text: qsTr("Matches contact: %1").arg(match)
                textFormat: Text.PlainText
                color: Theme.accentGreenText
                font.pixelSize: Theme.fontSizeXs
            }

            Item {
                Layout.preferredHeight: Theme.spacingXs
            }

            Label {
                text: qsTr("Message")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeS
                font.weight: Font.Medium
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 110
                radius: Theme.radius
                color: Theme.surface
                border.width: 1
                border.color: bodyField.activeFocus ? Theme.primary : Theme.divider

                Behavior on border.color {
                    ColorAnimation { duration: Theme.animFast }
                }

                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true

                    // Return inserts a line break here; only the Send button sends.
                    TextArea {
                        id: bodyField

                        objectName: "bodyField"
                        placeholderText: qsTr("Type a message…")
                        Accessible.name: qsTr("Message")
                        placeholderTextColor: Theme.textDim
                        textFormat: TextEdit.PlainText
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        wrapMode: TextEdit.Wrap
                        leftPadding: Theme.spacingM
                        rightPadding: Theme.spacingM
                        topPadding: Theme.spacingS
                        bottomPadding: Theme.spacingS
                        background: null
                        // Tab moves on, as in every other field; a message holds no tab character.
                        Keys.onTabPressed: event => {
                            const back = (event.modifiers & Qt.ShiftModifier) !== 0
                            nextItemInFocusChain(!back).forceActiveFocus(back ? Qt.BacktabFocusReason
                                                                              : Qt.TabFocusReason)
                        }
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

                        // Emptied once the message is sent.
                        AccountText {
                            field: bodyField
                            value: App.sms.typedMessage
                            onEdited: text => App.sms.typedMessage = text
                        }
                    }
                }
            }

            // The counter goes above the button where both do not fit side by side.
            GridLayout {
                Layout.fillWidth: true
                columns: counter.implicitWidth + sendButton.implicitWidth + 2 * columnSpacing > width ? 1 : 3

                Label {
                    id: counter

                    readonly property var seg: root.smsSegments(bodyField.text)

                    objectName: "segmentCounter"
                    text: seg.chars + " / " + seg.perSeg + " · "
                          + (seg.segments === 1 ? qsTr("1 SMS") : qsTr("%1 SMS").arg(seg.segments))
                          + (seg.unicode ? "  " + qsTr("(Unicode)") : "")
                    color: seg.segments > 1 || seg.unicode ? Theme.accentOrangeText : Theme.textDim
                    font.pixelSize: Theme.fontSizeXs
                }

                Item {
                    Layout.fillWidth: true
                }

                PrimaryButton {
                    id: sendButton

                    objectName: "sendButton"
                    Layout.alignment: Qt.AlignRight
                    text: App.sms.sending ? qsTr("Sending…") : qsTr("Send")
                    enabled: destField.text !== "" && bodyField.text !== "" && !App.sms.sending
                             && App.network.online
                    onClicked: App.sms.send(destField.text, bodyField.text)
                }
            }

            Label {
                objectName: "offlineNote"
                Layout.fillWidth: true
                visible: !App.network.online && App.sms.lastError === ""
                text: qsTr("You're offline — Send is disabled until connectivity is back.")
                color: Theme.accentOrangeText
                font.pixelSize: Theme.fontSizeXs
                wrapMode: Text.WordWrap
            }

            FormError {
                objectName: "errorLine"
                text: App.sms.lastError
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingS
            text: qsTr("History")
            color: Theme.text
            font.pixelSize: Theme.fontSizeM
            font.weight: Font.DemiBold
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160
            color: Theme.surface
            radius: Theme.radiusLg
            border.width: 1
            border.color: Theme.divider

            KeyboardListView {
                id: list

                // An expanded row that grows past the bottom edge takes the list with it, so its
                // end and Show less stay in view.
                function followRowEnd(bottom) {
                    if (bottom > contentY + height)
                        contentY = bottom - height
                }

                objectName: "smsList"
                anchors.fill: parent
                anchors.margins: Theme.spacingS
                clip: true
                spacing: 4
                model: App.sms

                ScrollBar.vertical: ThemedScrollBar {}

                delegate: Rectangle {
                    id: row

                    required property string destination
                    required property string body
                    required property string direction
                    required property string date
                    required property string price
                    readonly property string priceText: {
                        if (price === "" || price === "0")
                            return ""
                        return App.session.currency !== "" ? price + " " + App.session.currency : price
                    }

                    // A long message shows its first lines; the rest on demand (Show more, or
                    // the Right key on the row).
                    property bool expanded: false

                    width: ListView.view.width
                    height: msgCol.implicitHeight + 2 * Theme.spacingM
                    radius: Theme.radius
                    color: msgArea.containsMouse ? Theme.surfaceAlt : "transparent"
                    Accessible.role: Accessible.Button
                    // All the row shows: who, the message, its price and its date. 6.4's type
                    // information reads an array literal as a variant list, without filter().
                    Accessible.name: [partyLine.text, row.body, row.priceText, row.date]
                                     .filter(part => part !== "").join(", ") // qmllint disable
                    Accessible.onPressAction: root._openActions(destination)
                    Keys.onSpacePressed: event => {
                        if (!event.isAutoRepeat)
                            root._openActions(destination)
                    }
                    Keys.onRightPressed: expanded = messageBody.truncated || expanded
                    Keys.onLeftPressed: expanded = false
                    onHeightChanged: {
                        if (expanded)
                            list.followRowEnd(y + height)
                    }

                    Behavior on color {
                        ColorAnimation { duration: Theme.animFast }
                    }

                    RowLayout {
                        // Above the row's mouse area, so that Show more takes its own click.
                        z: 1
                        anchors.fill: parent
                        anchors.margins: Theme.spacingM
                        spacing: Theme.spacingM

                        Rectangle {
                            Layout.preferredWidth: 3
                            Layout.fillHeight: true
                            radius: 2
                            color: row.direction === "out" ? Theme.primary : Theme.accentGreen
                        }

                        ColumnLayout {
                            id: msgCol

                            // Looked up again whenever the address book changes.
                            readonly property string contactName: App.contacts.total > 0
                                                                  ? App.contacts.displayNameFor(row.destination) : ""

                            Layout.fillWidth: true
                            spacing: 2

                            // Price and date go under the party on a narrow list.
                            GridLayout {
                                Layout.fillWidth: true
                                columns: row.width < 360 ? 1 : 2
                                columnSpacing: 5
                                rowSpacing: 2

                                Label {
                                    id: partyLine

                                    objectName: "partyLine"
                                    Layout.fillWidth: true
                                    text: (row.direction === "out" ? qsTr("To ") : qsTr("From "))
                                          + (msgCol.contactName !== "" ? msgCol.contactName : row.destination)
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font.pixelSize: Theme.fontSizeS
                                    font.weight: Font.DemiBold
                                    // A long number fills the line before it breaks, rather than
                                    // leaving "To" alone on the first.
                                    wrapMode: msgCol.contactName !== "" ? Text.Wrap : Text.WrapAnywhere
                                }

                                RowLayout {
                                    spacing: 5

                                    Label {
                                        objectName: "priceLabel"
                                        visible: row.priceText !== ""
                                        text: row.priceText
                                        textFormat: Text.PlainText
                                        color: Theme.textSecondary
                                        font.pixelSize: Theme.fontSizeXs
                                        font.weight: Font.DemiBold
                                    }

                                    Label {
                                        objectName: "priceDot"
                                        visible: row.price !== "" && row.price !== "0"
                                        text: "·"
                                        color: Theme.textDim
                                        font.pixelSize: Theme.fontSizeXs
                                    }

                                    Label {
                                        text: row.date
                                        textFormat: Text.PlainText
                                        color: Theme.textDim
                                        font.pixelSize: Theme.fontSizeXs
                                    }
                                }
                            }

                            Label {
                                objectName: "numberLine"
                                Layout.fillWidth: true
                                visible: msgCol.contactName !== "" && row.destination !== ""
                                text: row.destination
                                textFormat: Text.PlainText
                                color: Theme.textDim
                                font.family: Theme.monoFontFamily
                                font.pixelSize: Theme.fontSizeXs
                                wrapMode: Text.Wrap
                            }

                            Label {
                                id: messageBody

                                objectName: "messageBody"
                                Layout.fillWidth: true
                                text: row.body
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                                wrapMode: Text.WordWrap
                                maximumLineCount: row.expanded ? 1000 : 3
                                elide: Text.ElideRight
                            }

                            // The list is one stop in the Tab chain: the link is for the pointer.
                            LinkLabel {
                                objectName: "moreLink"
                                visible: messageBody.truncated || row.expanded
                                text: row.expanded ? qsTr("Show less") : qsTr("Show more")
                                activeFocusOnTab: false

                                onActivated: row.expanded = !row.expanded
                            }
                        }

                        AppIcon {
                            objectName: "chevron"
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 8
                            Layout.preferredHeight: 8
                            Layout.topMargin: 2
                            visible: row.destination !== ""
                            name: "chevron-right"
                            size: 8
                            color: msgArea.containsMouse ? Theme.primary : Theme.textDim

                            Behavior on color {
                                ColorAnimation { duration: Theme.animFast }
                            }
                        }
                    }

                    MouseArea {
                        id: msgArea

                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root._openActions(row.destination)
                    }

                    // Inside: the list clips at its edges.
                    FocusMark {
                        shown: row.activeFocus
                        gap: -2
                    }
                }
            }

            BusyIndicator {
                anchors.centerIn: list
                visible: running
                running: App.sms.loading && list.count === 0
            }

            Column {
                objectName: "emptyState"
                anchors.centerIn: list
                visible: list.count === 0 && !App.sms.loading
                spacing: Theme.spacingS

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "chat"
                    color: Theme.textDim
                    size: 40
                }

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No messages yet")
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSize
                }
            }
        }
    }

    ConfirmDialog {
        id: heldDialog

        objectName: "heldDialog"
        title: qsTr("Send again?")
        question: App.sms.heldQuestion
        onAccepted: App.sms.confirmHeld()
        // Cancel, Escape, a press outside or a sign-out: nothing is sent.
        onClosed: {
            if (App.sms.heldQuestion !== "")
                App.sms.declineHeld()
        }
    }

    ContactActionsPopup {
        id: actionsPopup

        objectName: "actionsSheet"
        canEdit: false
        canDelete: false
        onActionRequested: (action, number) => {
            if (action === "sms") {
                destField.text = number
                bodyField.forceActiveFocus()
            } else {
                root.actionRequested(action, number)
            }
        }
    }
}
