import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

Item {
    id: page

    // The steps in their order; until the sign-up has begun, the first one shows.
    readonly property var steps: [SignUpVM.EmailPasswordStep, SignUpVM.PhoneStep, SignUpVM.CodeStep]
    readonly property int step: App.signUp.registerStep === SignUpVM.NoStep
                                ? SignUpVM.EmailPasswordStep : App.signUp.registerStep
    readonly property bool busy: App.auth.state === AuthVM.SigningUp
                                 || App.auth.state === AuthVM.Authenticating
                                 || App.auth.state === AuthVM.Registering

    signal signInRequested()

    function emailLooksValid(s) {
        return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(s.trim())
    }

    function phoneLooksValid(s) {
        return /^\+\d{7,}$/.test(dialable(s))
    }

    function dialable(s) {
        return s.replace(/[\s().-]/g, "")
    }

    // A disabled field cannot take the focus: focusing it would drop the focus altogether. After
    // a failure the field's text is selected, so the next keys replace it.
    function focusStep() {
        const field = step === SignUpVM.CodeStep ? codeField
                    : step === SignUpVM.PhoneStep ? phoneField : emailField
        if (!field.enabled)
            return
        if (App.auth.errorMessage !== "")
            field.selectAll()
        field.forceActiveFocus()
    }

    objectName: "registerPage"

    // The window gives the page the focus when it shows; the step's first field takes it on,
    // as it does on every change of step and, after a failure, once the fields are enabled again.
    onActiveFocusChanged: {
        if (activeFocus)
            focusStep()
    }
    onStepChanged: {
        if (visible)
            focusStep()
    }
    // The fields follow busy too: the focus goes once they are enabled again.
    onBusyChanged: {
        if (!busy && activeFocus)
            stepAgain.restart()
    }

    onVisibleChanged: {
        if (visible && App.signUp.registerStep === SignUpVM.NoStep)
            App.signUp.cancelSignUp()
    }

    // Runs once the fields have followed busy.
    Timer {
        id: stepAgain

        interval: 0

        onTriggered: {
            if (page.activeFocus)
                page.focusStep()
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.primarySoft }
            GradientStop { position: 1; color: Theme.background }
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 460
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
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                Layout.alignment: Qt.AlignHCenter
                source: "../images/zentaloop-logo-64.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }

            Label {
                Layout.fillWidth: true
                text: qsTr("Create your account")
                color: Theme.text
                font.pixelSize: Theme.fontSizeXl
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
            }

            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 6

                Repeater {
                    model: page.steps

                    Rectangle {
                        required property int index

                        objectName: "stepBar" + (index + 1)
                        width: 30
                        height: 4
                        radius: 2
                        // Lit up to the step shown.
                        color: index <= page.steps.indexOf(page.step) ? Theme.primary : Theme.divider

                        Behavior on color { ColorAnimation { duration: Theme.animFast } }
                    }
                }
            }

            Label {
                objectName: "stepCounter"
                Layout.fillWidth: true
                text: qsTr("Step %1 of 3").arg(page.steps.indexOf(page.step) + 1)
                color: Theme.textDim
                font.pixelSize: Theme.fontSizeXs
                horizontalAlignment: Text.AlignHCenter
            }

            Item { Layout.preferredHeight: Theme.spacingXs }

            ColumnLayout {
                objectName: "step1"
                Layout.fillWidth: true
                visible: page.step === SignUpVM.EmailPasswordStep
                spacing: Theme.spacingM

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Start with your email")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSize
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Caption { text: qsTr("Email") }
                    TextField {
                        id: emailField

                        objectName: "emailField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("you@example.com")
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        font.pixelSize: Theme.fontSize
                        enabled: !page.busy
                        Accessible.name: qsTr("Email")

                        // The entries are the sign-up's: they go when it ends or a session
                        // begins, never left for the next person.
                        AccountText {
                            field: emailField
                            value: App.signUp.typedEmail
                            onEdited: text => App.signUp.typedEmail = text
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Caption { text: qsTr("Password") }
                    PasswordField {
                        id: passwordField

                        objectName: "passwordField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("At least 8 characters")
                        accessibleName: qsTr("Password")
                        font.pixelSize: Theme.fontSize
                        enabled: !page.busy

                        Keys.onReturnPressed: nextStep1Btn.submit()

                        AccountText {
                            field: passwordField
                            value: App.signUp.typedPassword
                            onEdited: text => App.signUp.typedPassword = text
                        }
                    }
                }

                FormButton {
                    id: nextStep1Btn

                    function submit() {
                        if (enabled)
                            App.signUp.startSignUp(emailField.text, passwordField.text)
                    }

                    objectName: "nextStep1Btn"
                    text: page.busy ? qsTr("Creating account…") : qsTr("Continue")
                    busy: page.busy
                    enabled: !page.busy && page.emailLooksValid(emailField.text)
                             && passwordField.text.length >= 8

                    onClicked: submit()
                }

                Hint {
                    objectName: "passwordHint"
                    message: qsTr("Password must be at least 8 characters.")
                    shown: passwordField.text.length > 0 && passwordField.text.length < 8
                }
            }

            ColumnLayout {
                objectName: "step2"
                Layout.fillWidth: true
                visible: page.step === SignUpVM.PhoneStep
                spacing: Theme.spacingM

                StepHeading { text: qsTr("Enter your phone number") }
                StepExplanation {
                    text: qsTr("We'll text you a 4-digit code to verify your account. Use the international format, including the country code.")
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Caption { text: qsTr("Phone number") }
                    TextField {
                        id: phoneField

                        objectName: "phoneField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("+33 6 12 34 56 78")
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        font.pixelSize: Theme.fontSize
                        enabled: !page.busy
                        Accessible.name: qsTr("Phone number")

                        Keys.onReturnPressed: sendCodeBtn.submit()

                        AccountText {
                            field: phoneField
                            value: App.signUp.typedPhone
                            onEdited: text => App.signUp.typedPhone = text
                        }
                    }
                    Hint {
                        objectName: "phoneHint"
                        message: qsTr("Use international format starting with +, e.g. +225…")
                        shown: phoneField.text.length > 0 && !page.phoneLooksValid(phoneField.text)
                    }
                }

                FormButton {
                    id: sendCodeBtn

                    function submit() {
                        if (enabled)
                            App.signUp.submitSignUpPhone(page.dialable(phoneField.text))
                    }

                    objectName: "sendCodeBtn"
                    text: page.busy ? qsTr("Sending code…") : qsTr("Send verification code")
                    busy: page.busy
                    enabled: !page.busy && page.phoneLooksValid(phoneField.text)

                    onClicked: submit()
                }
            }

            ColumnLayout {
                objectName: "step3"
                Layout.fillWidth: true
                visible: page.step === SignUpVM.CodeStep
                spacing: Theme.spacingM

                StepHeading { text: qsTr("Enter the verification code") }
                StepExplanation {
                    text: qsTr("We sent a code by SMS. Enter it below to activate your account.")
                }

                TextField {
                    id: codeField

                    objectName: "codeField"
                    Layout.preferredWidth: 200
                    Layout.alignment: Qt.AlignHCenter
                    placeholderText: qsTr("1234")
                    inputMethodHints: Qt.ImhDigitsOnly
                    Accessible.name: qsTr("Verification code")
                    maximumLength: 4
                    horizontalAlignment: TextInput.AlignHCenter
                    font.pixelSize: Theme.fontSizeXl
                    font.letterSpacing: 6
                    enabled: !page.busy

                    Keys.onReturnPressed: verifyBtn.submit()

                    AccountText {
                        field: codeField
                        value: App.signUp.typedCode
                        onEdited: text => App.signUp.typedCode = text
                    }
                }

                FormButton {
                    id: verifyBtn

                    function submit() {
                        if (enabled)
                            App.signUp.submitSignUpCode(codeField.text)
                    }

                    objectName: "verifyBtn"
                    text: page.busy ? qsTr("Verifying…") : qsTr("Verify & sign in")
                    busy: page.busy
                    enabled: !page.busy && codeField.text.length === 4

                    onClicked: submit()
                }

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 4

                    Label {
                        text: qsTr("Didn't get the code?")
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSizeS
                    }
                    LinkLabel {
                        objectName: "resendLink"
                        text: qsTr("Resend")
                        font.weight: Font.DemiBold
                        inert: page.busy

                        onActivated: App.signUp.resendSignUpCode()
                    }
                }
            }

            FormError {
                objectName: "errorRow"
                text: App.auth.errorMessage
                horizontalAlignment: Text.AlignHCenter
            }

            Label {
                objectName: "statusRow"
                Layout.fillWidth: true
                text: App.auth.sipStatusText
                visible: text.length > 0 && App.auth.errorMessage.length === 0
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeS
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Item { Layout.preferredHeight: Theme.spacingXs }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4

                Label {
                    text: qsTr("Already have an account?")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                }
                LinkLabel {
                    objectName: "signInLink"
                    text: qsTr("Sign in")
                    font.weight: Font.DemiBold
                    inert: page.busy

                    onActivated: {
                        App.signUp.cancelSignUp()
                        page.signInRequested()
                    }
                }
            }

            Item { Layout.preferredHeight: Theme.spacingS }
        }
    }

    component Caption: Label {
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSizeS
        font.weight: Font.Medium
    }

    // A rule the typed value breaks, said as it shows.
    component Hint: FormError {
        property bool shown
        property string message

        text: shown ? message : ""
        pixelSize: Theme.fontSizeXs
    }

    component StepHeading: Label {
        Layout.fillWidth: true
        color: Theme.text
        font.pixelSize: Theme.fontSizeM
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    component StepExplanation: Label {
        Layout.fillWidth: true
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSizeS
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
