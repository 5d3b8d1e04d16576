import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// Full-window overlay that accompanies a credit purchase: the payment itself happens on the
// service's page in the system browser; this overlay waits for the balance to rise.
Rectangle {
    id: root

    property string fallbackUrl: App.buyCredit.webUrl
    property real openedAtBalance: 0
    property bool successShown: false

    signal closed()

    // When no browser can be started the overlay says so and shows the address instead
    // (App.buyCredit.unopenedUrl).
    function loadUrl(url) {
        openedAtBalance = App.balance.balance
        successShown = false
        App.buyCredit.openInBrowser(url)
    }

    objectName: "buyCreditPage"
    color: Theme.background
    // Tab moves on and Escape closes the overlay, as the window has it for every layer.
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab && event.key !== Qt.Key_Escape)
            event.accepted = true
    }

    // The keyboard rests on the overlay's first control, so a screen reader has one to announce.
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === root)
            backButton.forceActiveFocus()
    }
    onVisibleChanged: {
        if (visible)
            forceActiveFocus()
    }

    Connections {
        target: App.balance

        function onChanged() {
            if (!root.visible || root.successShown)
                return
            if (App.balance.balance > root.openedAtBalance + 0.001)
                root.successShown = true
        }
    }

    // A forced sign-out must not leave the overlay above the sign-in page.
    Connections {
        target: App.session

        function onChanged() {
            if (!App.session.authenticated && root.visible)
                root.closed()
        }
    }

    Timer {
        id: copyTimer

        interval: 1400
    }

    FocusInView {
        flickable: cardArea
    }

    // Nothing reaches the window beneath the overlay.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            color: Theme.surface
            border.width: 1
            border.color: Theme.divider

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.spacingM
                anchors.rightMargin: Theme.spacingM
                spacing: Theme.spacingS

                Button {
                    id: backButton

                    objectName: "backButton"
                    flat: true
                    padding: Theme.spacingS
                    text: qsTr("Back")
                    onClicked: root.closed()

                    background: Rectangle {
                        radius: Theme.radius
                        color: backButton.hovered ? Theme.surfaceAlt : "transparent"
                    }
                    contentItem: Row {
                        spacing: 2

                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron-left"
                            color: Theme.text
                            size: 14
                        }

                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: backButton.text
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                        }
                    }

                    FocusMark {
                        shown: backButton.visualFocus
                        gap: -1
                    }
                }

                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Buy credit")
                    color: Theme.text
                    font.pixelSize: Theme.fontSizeM
                    font.weight: Font.DemiBold
                }

                Item {
                    Layout.preferredWidth: 60
                    Layout.preferredHeight: 1
                }
            }
        }

        // The card stays centred where it fits; in a smaller window (or with the address to copy
        // shown) it scrolls, and a control the keyboard reaches is brought into sight.
        Flickable {
            id: cardArea

            objectName: "cardArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: Math.max(height, card.height + 2 * Theme.spacingM)
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ThemedScrollBar {}

            // A bordered ring at 40 % behind the card stands in for a drop shadow.
            Rectangle {
                anchors.fill: card
                anchors.margins: -1
                radius: card.radius + 1
                color: "transparent"
                border.width: 1
                border.color: Theme.divider
                opacity: 0.4
            }

            Rectangle {
                id: card

                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacingXl, 520)
                height: content.implicitHeight + 2 * Theme.spacingXl
                radius: Theme.radiusLg
                color: Theme.surface
                border.width: 1
                border.color: Theme.divider

                ColumnLayout {
                    id: content

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: Theme.spacingXl
                    spacing: Theme.spacingM

                    Rectangle {
                        objectName: "heroTile"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 88
                        Layout.preferredHeight: 88
                        radius: 24
                        color: root.successShown ? Qt.rgba(0.12, 0.76, 0.42, 0.14) : Theme.primarySoft

                        Behavior on color {
                            ColorAnimation { duration: Theme.animMedium }
                        }

                        AppIcon {
                            objectName: "heroIcon"
                            anchors.centerIn: parent
                            name: root.successShown ? "check" : "external-link"
                            color: root.successShown ? Theme.accentGreen : Theme.primary
                            size: 40
                        }
                    }

                    Label {
                        objectName: "headline"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        // No browser took the address: the heading asks for what the text under it says.
                        text: root.successShown ? qsTr("Payment received")
                              : addressBox.visible ? qsTr("Open this address in a browser")
                              : qsTr("Continue in your browser")
                        color: Theme.text
                        font.pixelSize: Theme.fontSizeXl
                        font.weight: Font.DemiBold
                    }

                    Label {
                        objectName: "bodyText"
                        Layout.fillWidth: true
                        Layout.topMargin: -Theme.spacingXs
                        visible: App.buyCredit.loading || App.buyCredit.lastError === ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        lineHeight: 1.35
                        textFormat: Text.PlainText
                        text: {
                            if (App.buyCredit.loading)
                                return qsTr("Preparing your secure payment link…")
                            if (root.successShown)
                                return qsTr("Your Zentaloop balance has been topped up. You can now place calls or send a top-up.")
                            if (App.buyCredit.unopenedUrl !== "")
                                return qsTr("No web browser could be opened. Copy this address into your browser to continue:")
                            return qsTr("We opened a secure payment page in your default browser. Complete your top-up there — your balance will update here automatically the moment payment confirms.")
                        }
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSize
                    }

                    // In the body's place, said where the overlay holds the keyboard.
                    FormError {
                        objectName: "errorLine"
                        Layout.topMargin: -Theme.spacingXs
                        text: App.buyCredit.loading ? "" : App.buyCredit.lastError
                        pixelSize: Theme.fontSize
                        horizontalAlignment: Text.AlignHCenter
                    }

                    // The address to copy when no browser could be started.
                    Rectangle {
                        id: addressBox

                        objectName: "addressBox"
                        Layout.fillWidth: true
                        Layout.preferredHeight: addressRow.implicitHeight + 2 * Theme.spacingS
                        visible: App.buyCredit.unopenedUrl !== "" && !App.buyCredit.loading
                                 && App.buyCredit.lastError === "" && !root.successShown
                        radius: Theme.radius
                        color: Theme.background
                        border {
                            width: 1
                            color: Theme.accentOrange
                        }

                        RowLayout {
                            id: addressRow

                            anchors {
                                left: parent.left
                                right: parent.right
                                verticalCenter: parent.verticalCenter
                                margins: Theme.spacingS
                            }
                            spacing: Theme.spacingS

                            TextEdit {
                                id: addressField

                                objectName: "unopenedAddress"
                                Layout.fillWidth: true
                                text: App.buyCredit.unopenedUrl
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                color: Theme.text
                                font.family: Theme.monoFontFamily
                                font.pixelSize: Theme.fontSizeXs
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }

                            SecondaryButton {
                                objectName: "copyAddressButton"
                                text: copyTimer.running ? qsTr("Copied!") : qsTr("Copy address")
                                onClicked: {
                                    addressField.selectAll()
                                    addressField.copy()
                                    addressField.deselect()
                                    copyTimer.restart()
                                }
                            }
                        }
                    }

                    Item {
                        Layout.preferredHeight: Theme.spacingS
                    }

                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: balanceRow.implicitWidth + 2 * Theme.spacingL
                        Layout.preferredHeight: 44
                        radius: 22
                        color: Theme.surfaceAlt
                        border.width: 1
                        border.color: Theme.divider

                        Row {
                            id: balanceRow

                            anchors.centerIn: parent
                            spacing: Theme.spacingS

                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Current balance")
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontSizeS
                            }

                            Label {
                                objectName: "balanceLabel"
                                anchors.verticalCenter: parent.verticalCenter
                                text: App.balance.formatted
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pixelSize: Theme.fontSizeM
                                font.weight: Font.DemiBold
                                onTextChanged: balancePop.restart()

                                SequentialAnimation on scale {
                                    id: balancePop

                                    running: false

                                    NumberAnimation {
                                        to: 1.08
                                        duration: 120
                                        easing.type: Easing.OutQuad
                                    }
                                    NumberAnimation {
                                        to: 1.0
                                        duration: 180
                                        easing.type: Easing.InQuad
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        objectName: "trustLine"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: Theme.spacingXs
                        visible: !root.successShown && App.buyCredit.lastError === ""
                        spacing: 6

                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "shield-check"
                            color: Theme.textDim
                            size: 12
                        }

                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Payment is handled securely by Zentaloop.")
                            color: Theme.textDim
                            font.pixelSize: Theme.fontSizeXs
                        }
                    }

                    Item {
                        Layout.preferredHeight: Theme.spacingM
                    }

                    PrimaryButton {
                        objectName: "primaryButton"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 280
                        enabled: !App.buyCredit.loading
                        text: {
                            if (App.buyCredit.loading)
                                return qsTr("Opening…")
                            if (root.successShown)
                                return qsTr("Top up again")
                            return App.buyCredit.paymentUrl !== "" ? qsTr("Reopen payment page") : qsTr("Open payment page")
                        }
                        onClicked: {
                            if (root.successShown) {
                                root.successShown = false
                                App.buyCredit.requestCreditUrl()
                            } else if (App.buyCredit.paymentUrl !== "") {
                                App.buyCredit.openInBrowser(App.buyCredit.paymentUrl)
                            } else {
                                App.buyCredit.requestCreditUrl()
                            }
                        }
                    }

                    SecondaryButton {
                        objectName: "secondaryButton"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 280
                        text: root.successShown ? qsTr("Done") : qsTr("Close")
                        onClicked: root.closed()
                    }

                    LinkLabel {
                        objectName: "helpLink"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: Theme.spacingXs
                        text: qsTr("Trouble paying? Visit Zentaloop online")
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSizeXs
                        font.underline: true

                        onActivated: App.buyCredit.openInBrowser(root.fallbackUrl)
                    }
                }
            }
        }
    }
}
