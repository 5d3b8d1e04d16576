import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The bar over the signed-in content: registration state and account on the left, the balance
// on the right. The balance pill is also the control that starts buying credit.
Rectangle {
    id: root

    signal buyCreditRequested()

    // The balance, coloured by its health, with a halo that pulses while it is critical.
    component BalancePill: Rectangle {
        id: pill

        readonly property string balanceText: App.balance.formatted ?? ""
        readonly property int status: App.balance.colorStatus
        readonly property bool critical: status === BalanceVM.Red
        // The window shows the pill: not minimised or hidden, and not covered by a layer (the
        // window disables what a layer covers).
        readonly property bool seen: visible && enabled && Window.visibility !== Window.Minimized
                                     && Window.visibility !== Window.Hidden
        readonly property string toolTipText: balanceText !== ""
            ? qsTr("Click to top up — opens your browser") : qsTr("Buy credit — opens your browser")

        signal clicked()

        implicitWidth: content.implicitWidth + 24
        radius: Theme.radiusPill
        color: balanceText === "" ? Theme.primary
             : status === BalanceVM.Green ? Theme.balanceGreen
             : status === BalanceVM.Orange ? Theme.balanceOrange
             : status === BalanceVM.Red ? Theme.balanceRed : Theme.textDim
        scale: pillArea.containsMouse ? 1.04 : 1.0
        activeFocusOnTab: true
        // The colour says how healthy the balance is; the name says what the pill is and does.
        Accessible.role: Accessible.Button
        Accessible.name: balanceText !== "" ? qsTr("Balance %1, buy credit").arg(balanceText)
                                            : qsTr("Buy credit")
        Accessible.onPressAction: clicked()
        Keys.onSpacePressed: event => {
            if (!event.isAutoRepeat)
                clicked()
        }
        Layout.preferredHeight: 34

        Behavior on color {
            ColorAnimation { duration: Theme.animFast }
        }

        Behavior on scale {
            NumberAnimation {
                duration: Theme.animFast
                // The easing curve is missing from 6.4's type information.
                easing.type: Easing.OutQuad // qmllint disable
            }
        }

        Rectangle {
            objectName: "balanceHalo"
            anchors.centerIn: parent
            width: pill.width + 4
            height: pill.height + 4
            radius: pill.radius
            color: "transparent"
            border.width: 2
            border.color: pill.color
            opacity: pulse.pulsing ? pulse.level : pill.critical ? 0.5 : 0
            visible: opacity > 0

            // The critical pulse, while it can be seen: from 0.6 to 0.1 and back over 2 s, eased
            // in and out, in steps of 80 ms (12.5 a second) rather than at every frame, which
            // kept the window drawing without rest. The next step waits for the last one to be
            // drawn: a window that draws nothing (minimised where the window manager does not
            // say so, unmapped) rests, and a frame drawn again picks the pulse up.
            Timer {
                id: pulse

                readonly property bool pulsing: pill.critical && pill.seen
                property int step: 0
                // Where the step falls in its half of the period, eased in and out.
                readonly property real eased: {
                    const x = (step * interval % 1000) / 1000
                    return x < 0.5 ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2
                }
                readonly property real level: step * interval < 1000 ? 0.6 - 0.5 * eased : 0.1 + 0.5 * eased

                objectName: "balancePulse"
                interval: 80
                running: pulsing

                onPulsingChanged: step = 0
                onTriggered: step = (step + 1) % (2000 / interval)
            }

            Connections {
                target: pill.Window.window
                enabled: pulse.pulsing

                function onAfterAnimating() {
                    if (!pulse.running)
                        pulse.start()
                }
            }
        }

        Row {
            id: content

            anchors.centerIn: parent
            spacing: 8

            Label {
                objectName: "balanceLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: pill.balanceText !== "" ? pill.balanceText : qsTr("Buy credit")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: Theme.fontSize
                font.weight: Font.DemiBold
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: Qt.rgba(1, 1, 1, 0.20)

                AppIcon {
                    anchors.centerIn: parent
                    name: "plus"
                    color: "white"
                    size: 13
                }
            }
        }

        MouseArea {
            id: pillArea

            anchors.fill: parent
            hoverEnabled: true
            // 6.4's type information gives qmllint neither the cursor shape nor Qt's cursors.
            cursorShape: Qt.PointingHandCursor // qmllint disable
            ToolTip.visible: containsMouse
            ToolTip.delay: 500
            ToolTip.text: pill.toolTipText

            onClicked: pill.clicked()
        }

        FocusMark {
            shown: pill.activeFocus
            controlRadius: pill.radius
        }
    }

    implicitHeight: Theme.topBarHeight
    height: Theme.topBarHeight
    color: Theme.surface

    Rectangle {
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
        }
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors {
            fill: parent
            leftMargin: Theme.spacingM
            rightMargin: Theme.spacingM
        }
        spacing: Theme.spacingS

        Rectangle {
            id: registrationDot

            objectName: "registrationDot"
            // Every state but Registered, signing in included, is red.
            readonly property bool registered: App.auth.state === AuthVM.Registered
            // Signed in, the sign-in page is gone: a failed registration's reason shows here.
            readonly property string toolTipText: registered
                ? qsTr("Registered with %1").arg(App.session.sipDomain)
                : App.auth.errorMessage.length > 0 ? qsTr("Not registered") + "\n" + App.auth.errorMessage
                                                   : qsTr("Not registered")

            radius: 5
            color: registered ? Theme.accentGreen : Theme.accentRed
            // The colour alone says nothing to a screen reader: the dot reads as its tool tip.
            Accessible.role: Accessible.Graphic
            Accessible.name: toolTipText
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10

            HoverHandler {
                id: dotHover
            }

            ToolTip {
                id: registrationTip

                objectName: "registrationToolTip"
                visible: dotHover.hovered
                text: registrationDot.toolTipText

                // The reason comes from the registrar: never read as markup.
                contentItem: Text {
                    text: registrationTip.text
                    textFormat: Text.PlainText
                    font: registrationTip.font
                    wrapMode: Text.Wrap
                    color: registrationTip.palette.toolTipText
                }
            }
        }

        Label {
            objectName: "topBarEmail"
            visible: App.session.authenticated
            text: App.session.email
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSizeS
            elide: Text.ElideMiddle
            // It gives way first: on a narrow window the balance pill, the only way to buy
            // credit, keeps its room (the rail's chip shows the whole address).
            Layout.fillWidth: true
            Layout.maximumWidth: 260
        }

        Item {
            Layout.fillWidth: true
        }

        BalancePill {
            id: balancePill

            objectName: "balancePill"
            visible: App.session.authenticated

            onClicked: root.buyCreditRequested()
            // The failure said under the pill goes with Escape; the keyboard stays on the pill,
            // which holds it while the failure shows.
            Keys.onEscapePressed: event => {
                if (creditError.visible)
                    creditError.close()
                else
                    event.accepted = false
            }
        }
    }

    // A credit purchase that fails before its overlay opens says why under the pill the user
    // clicked; an open overlay, which covers (and so disables) the bar, says it itself.
    Popup {
        id: creditError

        objectName: "creditErrorPopup"
        parent: balancePill
        x: balancePill.width - width
        y: balancePill.height + Theme.spacingXs
        width: Math.min(320, root.width - 2 * Theme.spacingS)
        padding: Theme.spacingS
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        // Said to a screen reader as it shows, the focus being on the pill beside it.
        contentItem: FormError {
            objectName: "creditErrorText"
            text: App.buyCredit.lastError
        }

        background: Rectangle {
            color: Theme.surface
            radius: Theme.radius
            border.width: 1
            border.color: Theme.accentRed
        }

        Connections {
            target: App.buyCredit

            function onLastErrorChanged() {
                if (App.buyCredit.lastError !== "" && root.enabled && balancePill.visible)
                    creditError.open()
                else
                    creditError.close()
            }
        }
    }
}
