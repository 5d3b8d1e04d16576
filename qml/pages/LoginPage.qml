import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

Item {
    id: page

    readonly property bool busy: App.auth.state === AuthVM.Authenticating
                                 || App.auth.state === AuthVM.Registering

    signal signUpRequested()

    function signIn() {
        if (emailField.text.length > 0 && passwordField.text.length > 0)
            App.auth.login(emailField.text, passwordField.text)
    }

    function _focusForm() {
        if (!activeFocus)
            return
        const field = emailField.text.length > 0 ? passwordField : emailField
        if (App.auth.errorMessage !== "")
            field.selectAll()
        field.forceActiveFocus()
    }

    objectName: "loginPage"

    // The window gives the page the focus when it shows; the first field takes it on. A
    // disabled field cannot: focusing it would drop the focus altogether.
    onActiveFocusChanged: {
        if (activeFocus && emailField.enabled)
            emailField.forceActiveFocus()
    }
    // The fields are disabled while a sign-in runs, and the focus waits on the page: after a
    // failure it goes back to the form once the fields are enabled again (they follow busy
    // too), to the password once an e-mail is there, its text selected to be typed again.
    onBusyChanged: {
        if (!busy && activeFocus)
            formAgain.restart()
    }
    // A stored session that could not be resumed, or that the service refused once resumed,
    // leaves its e-mail for the new sign-in.
    function _fillUnresumedEmail() {
        if (App.session.unresumedEmail !== "")
            emailField.text = App.session.unresumedEmail
    }
    Component.onCompleted: _fillUnresumedEmail()

    // Runs once the fields have followed busy.
    Timer {
        id: formAgain

        interval: 0

        onTriggered: page._focusForm()
    }

    Connections {
        target: App.session

        function onChanged() {
            page._fillUnresumedEmail()
        }
    }

    Connections {
        target: App.passwordReset

        // A refusal is said in the dialog, where the keyboard is, and the keyboard goes back
        // to what is to be corrected: the address, the channel just tried, the code.
        function onPasswordResetSent(ok, message) {
            if (!ok)
                resetDialog.refuse(1, message)
        }
        function onPasswordResetChoices(maskedEmail, maskedPhone) {
            resetDialog.maskedEmail = maskedEmail
            resetDialog.maskedPhone = maskedPhone
            resetDialog.step = 2
        }
        function onPasswordResetCodeSent(ok, message) {
            if (ok)
                resetDialog.step = 3
            else
                resetDialog.refuse(2, message)
        }
        // The code may come all the same: its step opens, saying how to check.
        function onPasswordResetCodeUnconfirmed(message) {
            resetDialog.refuse(3, message)
        }
        function onPasswordResetVerified(ok, message) {
            if (ok)
                resetDialog.close()
            else
                resetDialog.refuse(3, message)
        }
        function onPasswordResetLoginReady(email, tempPassword) {
            emailField.text = email
            passwordField.text = tempPassword
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.primarySoft }
            GradientStop { position: 1; color: Theme.background }
        }
    }

    FocusInView {
        flickable: scroller
    }

    // The card scrolls where the window is lower than the card (a small desktop's window).
    Flickable {
        id: scroller

        objectName: "loginScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 2 * Theme.spacingM)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ThemedScrollBar {}
    }

    Rectangle {
        id: card

        // Held by the scroller, declared here to keep the page's order.
        parent: scroller.contentItem
        anchors.centerIn: parent
        width: 420
        height: cardColumn.implicitHeight + 2 * Theme.spacingXl
        color: Theme.surface
        radius: Theme.radiusLg
        border.width: 1
        border.color: Theme.divider

        ColumnLayout {
            id: cardColumn

            anchors {
                left: parent.left
                right: parent.right
                top: parent.top
                leftMargin: Theme.spacingXl
                rightMargin: Theme.spacingXl
                topMargin: Theme.spacingXl
            }
            spacing: Theme.spacingM

            Image {
                Layout.preferredWidth: 96
                Layout.preferredHeight: 96
                Layout.alignment: Qt.AlignHCenter
                source: "../images/zentaloop-logo-96.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }

            Label {
                Layout.fillWidth: true
                text: qsTr("Welcome back")
                color: Theme.text
                font.pixelSize: Theme.fontSizeXl
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
            }

            Label {
                Layout.fillWidth: true
                text: qsTr("Sign in to start calling")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSize
                horizontalAlignment: Text.AlignHCenter
            }

            Item { Layout.preferredHeight: Theme.spacingS }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    text: qsTr("Email")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    font.weight: Font.Medium
                }
                TextField {
                    id: emailField

                    objectName: "emailField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("you@example.com")
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    font.pixelSize: Theme.fontSize
                    enabled: !page.busy
                    Accessible.name: qsTr("Email")
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    text: qsTr("Password")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    font.weight: Font.Medium
                }
                PasswordField {
                    id: passwordField

                    objectName: "passwordField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("••••••••")
                    accessibleName: qsTr("Password")
                    font.pixelSize: Theme.fontSize
                    enabled: !page.busy

                    Keys.onReturnPressed: page.signIn()

                    // A secret: it goes at the session's end.
                    AccountText {
                        field: passwordField
                        value: App.auth.typedPassword
                        onEdited: text => App.auth.typedPassword = text
                    }
                }
            }

            FormButton {
                id: signInBtn

                objectName: "signInBtn"
                text: page.busy ? qsTr("Signing in…") : qsTr("Sign in")
                enabled: !page.busy && emailField.text.length > 0 && passwordField.text.length > 0

                onClicked: page.signIn()
            }

            FormError {
                objectName: "errorLine"
                text: App.auth.errorMessage
                horizontalAlignment: Text.AlignHCenter
            }

            // A purchase or an SMS was still on its way when the last session ended.
            FeedbackLine {
                objectName: "unconfirmedLine"
                text: App.unconfirmed.signOutNotice
                color: Theme.accentOrangeText
            }

            FeedbackLine {
                objectName: "statusLine"
                text: App.auth.sipStatusText
                color: Theme.textSecondary
            }

            LinkLabel {
                objectName: "forgotLink"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Forgot your password?")
                font.weight: Font.Medium
                inert: page.busy

                onActivated: {
                    resetDialog.emailGuess = emailField.text
                    resetDialog.open()
                }
            }

            Item { Layout.preferredHeight: Theme.spacingS }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4

                Label {
                    text: qsTr("New here?")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                }
                LinkLabel {
                    objectName: "signUpLink"
                    text: qsTr("Create an account")
                    font.weight: Font.DemiBold
                    inert: page.busy

                    onActivated: page.signUpRequested()
                }
            }

            Item { Layout.preferredHeight: Theme.spacingS }
        }
    }

    Dialog {
        id: resetDialog

        property int step: 1
        property string emailGuess: ""
        property string maskedEmail: ""
        property string maskedPhone: ""
        property string lastMessage: ""
        // The channel last asked for, which the keyboard goes back to should it fail.
        property Item triedChannel: null

        objectName: "resetDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        padding: Theme.spacingL
        // Shown at the top of its content; the dialog's name for a screen reader.
        title: qsTr("Reset your password")
        header: null
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        // Each step's field takes the focus; the channel step has none, and the next Tab goes
        // to its first channel.
        function focusStep() {
            if (step === 1)
                resetEmailField.forceActiveFocus()
            else if (step === 2)
                channelStep.forceActiveFocus()
            else
                resetCodeField.forceActiveFocus()
        }

        // The step's message says why; its field is selected for retyping.
        function refuse(atStep, message) {
            step = atStep
            lastMessage = message
            if (atStep === 2 && triedChannel && triedChannel.visible) {
                triedChannel.forceActiveFocus()
                return
            }
            const field = atStep === 1 ? resetEmailField : resetCodeField
            field.selectAll()
            field.forceActiveFocus()
        }

        onEmailGuessChanged: resetEmailField.text = emailGuess
        onOpened: focusStep()
        // A step's message belongs to it.
        onStepChanged: {
            lastMessage = ""
            if (opened)
                focusStep()
        }
        onClosed: {
            step = 1
            lastMessage = ""
            triedChannel = null
            App.passwordReset.cancelPasswordReset()
        }

        background: Rectangle {
            color: Theme.surface
            radius: Theme.radiusLg
            border.width: 1
            border.color: Theme.divider
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacingM

            Label {
                Layout.fillWidth: true
                text: resetDialog.title
                color: Theme.text
                font.pixelSize: Theme.fontSizeL
                font.weight: Font.DemiBold
            }

            Label {
                objectName: "stepLine"
                Layout.fillWidth: true
                text: qsTr("Step %1 of 3").arg(resetDialog.step)
                color: Theme.textDim
                font.pixelSize: Theme.fontSizeXs
                horizontalAlignment: Text.AlignLeft
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: resetDialog.step === 1
                spacing: Theme.spacingS

                Instruction {
                    text: qsTr("Enter your account email and we'll show you how to receive the verification code.")
                }
                TextField {
                    id: resetEmailField

                    objectName: "resetEmailField"
                    Layout.fillWidth: true
                    placeholderText: qsTr("you@example.com")
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    font.pixelSize: Theme.fontSize
                    Accessible.name: qsTr("Email")

                    onTextEdited: resetDialog.lastMessage = ""
                    Keys.onReturnPressed: step1Btn.submit()
                }
                FormError {
                    objectName: "step1Error"
                    text: resetDialog.lastMessage
                    pixelSize: Theme.fontSizeXs
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: Theme.spacingS

                    SecondaryButton {
                        text: qsTr("Cancel")

                        onClicked: resetDialog.close()
                    }
                    PrimaryButton {
                        id: step1Btn

                        function submit() {
                            if (enabled)
                                App.passwordReset.requestPasswordReset(resetEmailField.text)
                        }

                        objectName: "step1Btn"
                        text: App.passwordReset.passwordResetBusy ? qsTr("Sending…") : qsTr("Continue")
                        enabled: resetEmailField.text.length > 3 && !App.passwordReset.passwordResetBusy

                        onClicked: submit()
                    }
                }
            }

            ColumnLayout {
                id: channelStep

                Layout.fillWidth: true
                visible: resetDialog.step === 2
                spacing: Theme.spacingS
                // It holds the keyboard while the step shows: a screen reader says what it asks.
                Accessible.role: Accessible.Grouping
                Accessible.name: channelQuestion.text

                Instruction {
                    id: channelQuestion

                    text: qsTr("Where should we send the verification code?")
                }
                ChannelButton {
                    id: emailChannel

                    objectName: "emailChannelBtn"
                    iconName: "send"
                    text: App.passwordReset.passwordResetBusy ? qsTr("Sending…")
                                                     : qsTr("Email — %1").arg(resetDialog.maskedEmail)
                    visible: resetDialog.maskedEmail.length > 0

                    onClicked: {
                        resetDialog.triedChannel = emailChannel
                        App.passwordReset.sendPasswordResetCode("mail", resetDialog.maskedEmail)
                    }
                }
                ChannelButton {
                    id: smsChannel

                    objectName: "smsChannelBtn"
                    iconName: "smartphone"
                    text: App.passwordReset.passwordResetBusy ? qsTr("Sending…")
                                                     : qsTr("SMS — %1").arg(resetDialog.maskedPhone)
                    visible: resetDialog.maskedPhone.length > 0

                    onClicked: {
                        resetDialog.triedChannel = smsChannel
                        App.passwordReset.sendPasswordResetCode("phone", resetDialog.maskedPhone)
                    }
                }
                FormError {
                    objectName: "step2Error"
                    text: resetDialog.lastMessage
                    pixelSize: Theme.fontSizeXs
                }
                SecondaryButton {
                    objectName: "step2Cancel"
                    Layout.alignment: Qt.AlignRight
                    text: qsTr("Cancel")

                    onClicked: resetDialog.close()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: resetDialog.step === 3
                spacing: Theme.spacingS

                Instruction {
                    text: qsTr("Enter the verification code we just sent you.")
                }
                TextField {
                    id: resetCodeField

                    objectName: "resetCodeField"
                    Layout.preferredWidth: 200
                    Layout.alignment: Qt.AlignHCenter
                    placeholderText: qsTr("Code")
                    inputMethodHints: Qt.ImhDigitsOnly
                    Accessible.name: qsTr("Verification code")
                    horizontalAlignment: TextInput.AlignHCenter
                    font.pixelSize: Theme.fontSizeXl
                    font.letterSpacing: 6

                    onTextChanged: resetDialog.lastMessage = ""
                    Keys.onReturnPressed: step3Btn.submit()

                    // A temporary password: it goes with the reset, and at the session's end.
                    AccountText {
                        field: resetCodeField
                        value: App.passwordReset.typedCode
                        onEdited: text => App.passwordReset.typedCode = text
                    }
                }
                FormError {
                    objectName: "step3Error"
                    text: resetDialog.lastMessage
                    horizontalAlignment: Text.AlignHCenter
                    pixelSize: Theme.fontSizeXs
                }
                RowLayout {
                    Layout.alignment: Qt.AlignRight
                    spacing: Theme.spacingS

                    SecondaryButton {
                        text: qsTr("Cancel")

                        onClicked: resetDialog.close()
                    }
                    PrimaryButton {
                        id: step3Btn

                        function submit() {
                            if (enabled)
                                App.passwordReset.verifyPasswordResetCode(resetCodeField.text)
                        }

                        objectName: "step3Btn"
                        text: App.passwordReset.passwordResetBusy ? qsTr("Verifying…") : qsTr("Verify")
                        enabled: resetCodeField.text.length >= 4 && !App.passwordReset.passwordResetBusy

                        onClicked: submit()
                    }
                }
            }
        }
    }

    // A view model's text under the form, hidden while empty.
    component FeedbackLine: Label {
        Layout.fillWidth: true
        visible: text.length > 0
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Theme.fontSizeS
    }

    component Instruction: Label {
        Layout.fillWidth: true
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSizeS
        wrapMode: Text.WordWrap
    }

    component ChannelButton: Button {
        id: channel

        property string iconName

        Layout.fillWidth: true
        enabled: !App.passwordReset.passwordResetBusy
        hoverEnabled: true
        Accessible.name: text

        background: Rectangle {
            radius: Theme.radius
            border.width: 1
            border.color: Theme.divider
            color: !channel.enabled ? Theme.surfaceAlt
                                    : channel.down ? Theme.primaryHover
                                                   : channel.hovered ? Theme.surfaceAlt : Theme.surface
        }
        contentItem: RowLayout {
            spacing: Theme.spacingS

            AppIcon {
                Layout.preferredWidth: size
                Layout.preferredHeight: size
                name: channel.iconName
                color: Theme.text
                size: 14
            }
            // The address as the service masks it may be longer than the dialog is wide.
            Label {
                Layout.fillWidth: true
                text: channel.text
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.fontSize
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }
        }

        FocusMark {
            shown: channel.visualFocus
        }
    }
}
