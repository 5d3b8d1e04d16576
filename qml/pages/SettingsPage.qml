import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// Colour scheme, language, sound devices, caller ID, support, version and account deletion.
Item {
    id: page

    readonly property var schemes: [
        { key: "auto", label: qsTr("Auto") },
        { key: "dark", label: qsTr("Dark") },
        { key: "light", label: qsTr("Light") }
    ]
    // Each language in its own name, as its speakers look for it.
    readonly property var languages: App.i18n.availableLanguages.map(language => ({
        code: language.code,
        label: language.code === "auto" ? qsTr("System default")
             : language.nativeName !== "" ? language.nativeName : language.name
    }))
    readonly property var microphones: App.settings.audioDevices.filter(device => device.input)
    readonly property var speakers: App.settings.audioDevices.filter(device => device.output)

    // The width inside a section's margins, which a button may not pass.
    readonly property real sectionWidth: scroller.availableWidth - 2 * Theme.spacingL

    signal accountDeleted()
    signal replayOnboardingRequested()

    // The entry whose key field holds the value, or -1.
    function indexOf(entries, field, value) {
        return entries.findIndex(entry => entry[field] === value)
    }

    // Arrows in the colour-scheme group move to the neighbouring choice and pick it, round the
    // ends, as desktops do in a radio group. The focus moves first: Qt keeps the focused choice
    // a Tab stop.
    function stepScheme(from, step) {
        const to = (from + step + schemes.length) % schemes.length
        schemeRepeater.itemAt(to).forceActiveFocus(Qt.TabFocusReason)
        Theme.mode = schemes[to].key
    }

    objectName: "settingsPage"
    // Why a support bundle could not be written, and where it was written, is told once: it goes
    // when the user leaves the page that showed it (the path stays to be read and copied till then).
    onVisibleChanged: {
        if (!visible)
            App.support.dismiss()
    }
    // The window gives the page the focus when it shows; its first control takes it on.
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === page)
            page.nextItemInFocusChain(true).forceActiveFocus()
    }
    Component.onCompleted: {
        App.settings.refreshAudioDevices()
        App.settings.refreshCallerId()
    }

    Connections {
        target: App.settings

        function onAccountDeleted() {
            page.accountDeleted()
        }

        // Each caller-ID step's field takes the focus when the step shows on the page in use, its
        // text selected: after a refusal (the number, the code) the next keys replace it.
        function onCallerIdStateChanged() {
            if (!page.visible || !page.enabled)
                return
            const field = App.settings.callerIdState === SettingsVM.Idle ? cidField
                        : App.settings.callerIdState === SettingsVM.AwaitingCode ? codeField : null
            if (field) {
                field.selectAll()
                field.forceActiveFocus()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    FocusInView {
        id: follower

        flickable: scroller.contentItem as Flickable
    }

    ScrollView {
        id: scroller

        objectName: "settingsScroller"
        anchors {
            fill: parent
            margins: Theme.spacingL
        }
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: Theme.spacingM

            Label {
                text: qsTr("Settings")
                color: Theme.text
                font.pixelSize: Theme.fontSizeL
                font.weight: Font.DemiBold
            }

            Section {
                title: qsTr("Appearance")
                subtitle: qsTr("Auto follows the system color scheme. Pick Dark or Light to override.")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS

                    Repeater {
                        id: schemeRepeater

                        model: page.schemes

                        // Radio buttons, which a screen reader reads with the choice in force
                        // checked (a button's own checked state is not read before it changes).
                        // The group is one Tab stop, on the choice in force (on the first when
                        // none is); arrows move within it.
                        delegate: RadioButton {
                            id: schemeButton

                            required property var modelData
                            required property int index
                            readonly property bool selected: Theme.mode === modelData.key

                            objectName: "scheme_" + modelData.key
                            Layout.fillWidth: true
                            Layout.preferredHeight: 38
                            hoverEnabled: true
                            text: modelData.label
                            // The choice in force is shown by colour and weight.
                            checked: selected
                            activeFocusOnTab: selected
                                              || (index === 0 && page.indexOf(page.schemes, "key", Theme.mode) < 0)
                            indicator: null
                            // A click checks the button; the theme says which one is checked.
                            onClicked: {
                                Theme.mode = modelData.key
                                checked = Qt.binding(() => selected)
                            }
                            Keys.onPressed: event => {
                                const back = mirrored ? Qt.Key_Right : Qt.Key_Left
                                const on = mirrored ? Qt.Key_Left : Qt.Key_Right
                                if (event.key === back || event.key === Qt.Key_Up)
                                    page.stepScheme(index, -1)
                                else if (event.key === on || event.key === Qt.Key_Down)
                                    page.stepScheme(index, 1)
                                else
                                    return
                                event.accepted = true
                            }

                            background: Rectangle {
                                radius: Theme.radius
                                color: schemeButton.selected ? Theme.primaryMuted
                                     : schemeButton.hovered ? Theme.surfaceAlt : Theme.surface
                                border {
                                    width: 1
                                    color: schemeButton.selected ? Theme.primary : Theme.divider
                                }

                                Behavior on color {
                                    ColorAnimation {
                                        duration: Theme.animFast
                                    }
                                }
                            }
                            contentItem: Label {
                                text: schemeButton.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: schemeButton.selected ? Theme.primaryText : Theme.text
                                font.pixelSize: Theme.fontSize
                                font.weight: schemeButton.selected ? Font.DemiBold : Font.Medium
                            }

                            FocusMark {
                                shown: schemeButton.visualFocus
                            }
                        }
                    }
                }
            }

            Section {
                title: qsTr("Language")
                subtitle: qsTr("Choose how the interface should be displayed. \"System default\" follows your OS locale.")

                ThemedComboBox {
                    objectName: "languageBox"
                    Accessible.name: qsTr("Language")
                    Layout.fillWidth: true
                    textRole: "label"
                    valueRole: "code"
                    model: page.languages
                    currentIndex: Math.max(0, page.indexOf(page.languages, "code", App.i18n.language))
                    onActivated: index => App.i18n.setLanguage(page.languages[index].code)
                }

                Label {
                    objectName: "effectiveLanguage"
                    Layout.fillWidth: true
                    visible: App.i18n.language === "auto"
                    text: qsTr("Currently displayed in: %1").arg(App.i18n.effectiveLanguage)
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSizeXs
                }
            }

            Section {
                title: qsTr("Audio devices")

                Label {
                    text: qsTr("Microphone")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    font.weight: Font.Medium
                }

                ThemedComboBox {
                    objectName: "microphoneBox"
                    Accessible.name: qsTr("Microphone")
                    Layout.fillWidth: true
                    textRole: "name"
                    valueRole: "id"
                    model: page.microphones
                    currentIndex: page.indexOf(page.microphones, "id", App.settings.inputDeviceId)
                    onActivated: index => App.settings.setInputDevice(page.microphones[index].id)
                }

                Item {
                    Layout.preferredHeight: Theme.spacingXs
                }

                Label {
                    text: qsTr("Speaker")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    font.weight: Font.Medium
                }

                ThemedComboBox {
                    objectName: "speakerBox"
                    Accessible.name: qsTr("Speaker")
                    Layout.fillWidth: true
                    textRole: "name"
                    valueRole: "id"
                    model: page.speakers
                    currentIndex: page.indexOf(page.speakers, "id", App.settings.outputDeviceId)
                    onActivated: index => App.settings.setOutputDevice(page.speakers[index].id)
                }
            }

            Section {
                objectName: "callerIdSection"
                title: qsTr("Caller ID")
                subtitle: qsTr("Changing your caller ID requires confirming a code we send by SMS to the new number.")

                Label {
                    objectName: "currentCallerId"
                    Layout.fillWidth: true
                    text: qsTr("Current: %1")
                          .arg(App.settings.callerId !== "" ? App.settings.callerId : qsTr("not set"))
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }

                // The button goes under the field where both side by side leave the field no
                // room for a number (a small desktop's window).
                GridLayout {
                    objectName: "callerIdStep1"
                    Layout.fillWidth: true
                    visible: App.settings.callerIdState <= 1 /* Idle, Requesting */
                    columns: width < 360 ? 1 : 2
                    columnSpacing: Theme.spacingS
                    rowSpacing: Theme.spacingS

                    TextField {
                        id: cidField

                        objectName: "cidField"
                        Layout.fillWidth: true
                        enabled: App.settings.callerIdState === SettingsVM.Idle
                        placeholderText: qsTr("+33 6 12 34 56 78")
                        Accessible.name: qsTr("New caller ID")
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        font.pixelSize: Theme.fontSize
                        onTextEdited: App.settings.dismissCallerIdMessage()
                        Keys.onReturnPressed: {
                            if (requestButton.enabled)
                                requestButton.clicked()
                        }

                        // What one user typed in the caller-ID steps goes with their session.
                        AccountText {
                            field: cidField
                            value: App.settings.typedCallerId
                            onEdited: text => App.settings.typedCallerId = text
                        }
                    }

                    PrimaryButton {
                        id: requestButton

                        objectName: "requestButton"
                        // On a narrow page (a small desktop's window) its label wraps.
                        Layout.minimumWidth: 0
                        Layout.maximumWidth: page.sectionWidth
                        text: App.settings.callerIdState === SettingsVM.Requesting
                              ? qsTr("Sending SMS…") : qsTr("Request change")
                        enabled: App.settings.callerIdState === SettingsVM.Idle && cidField.length >= 6
                        onClicked: App.settings.requestCallerIdChange(cidField.text)
                    }
                }

                ColumnLayout {
                    objectName: "callerIdStep2"
                    Layout.fillWidth: true
                    visible: App.settings.callerIdState >= 2 /* AwaitingCode, Confirming */
                    spacing: Theme.spacingS

                    Label {
                        objectName: "codeFor"
                        Layout.fillWidth: true
                        text: qsTr("Code for %1").arg(App.settings.pendingCallerId)
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSizeS
                        elide: Text.ElideRight
                    }

                    // The field has a row of its own where beside the buttons it would be too
                    // short for its hint, and the buttons stack where side by side they would
                    // not fit (a small desktop's window).
                    GridLayout {
                        Layout.fillWidth: true
                        columns: width >= 400 ? 3 : width >= 260 ? 2 : 1
                        columnSpacing: Theme.spacingS
                        rowSpacing: Theme.spacingS

                        TextField {
                            id: codeField

                            objectName: "codeField"
                            Layout.fillWidth: true
                            Layout.columnSpan: parent.columns === 2 ? 2 : 1
                            enabled: App.settings.callerIdState === SettingsVM.AwaitingCode
                            placeholderText: qsTr("4-digit code")
                            Accessible.name: qsTr("Confirmation code")
                            inputMethodHints: Qt.ImhDigitsOnly
                            font.pixelSize: Theme.fontSize
                            Keys.onReturnPressed: {
                                if (confirmButton.enabled)
                                    confirmButton.clicked()
                            }

                            AccountText {
                                field: codeField
                                value: App.settings.typedCode
                                onEdited: text => App.settings.typedCode = text
                            }
                        }

                        PrimaryButton {
                            id: confirmButton

                            objectName: "confirmCodeButton"
                            Layout.fillWidth: parent.columns < 3
                            text: App.settings.callerIdState === SettingsVM.Confirming
                                  ? qsTr("Confirming…") : qsTr("Confirm")
                            enabled: App.settings.callerIdState === SettingsVM.AwaitingCode
                                     && codeField.length >= 4
                            onClicked: App.settings.confirmCallerIdCode(codeField.text)
                        }

                        SecondaryButton {
                            objectName: "cancelCodeButton"
                            Layout.fillWidth: parent.columns < 3
                            text: qsTr("Cancel")
                            enabled: App.settings.callerIdState !== SettingsVM.Confirming
                            onClicked: App.settings.cancelCallerIdChange()
                        }
                    }
                }

                // Said as it shows, a refusal as much as a code on its way.
                Announcement {
                    objectName: "callerIdMessage"
                    Layout.fillWidth: true
                    // A message that appears below the fold is brought into sight.
                    onVisibleChanged: follower.show(this)
                    onTextChanged: follower.show(this)
                    text: App.settings.callerIdMessage
                    color: App.settings.callerIdOk ? Theme.accentGreenText : Theme.accentRedText
                    pixelSize: Theme.fontSizeS
                }
            }

            Section {
                title: qsTr("Help & support")
                subtitle: qsTr("Reach the Zentaloop team. Bundles your recent logs so we can debug faster.")

                SecondaryButton {
                    objectName: "supportButton"
                    text: qsTr("Contact support")
                    onClicked: App.support.composeSupportEmail()
                }

                // Why no bundle could be written (a full disk, a folder that cannot be written).
                FormError {
                    objectName: "supportError"
                    onVisibleChanged: follower.show(this)
                    text: App.support.lastError
                }

                Rectangle {
                    id: supportToast

                    // Without a mail program the user sends the bundle by hand.
                    readonly property bool mailOpened: App.support.mailOpened

                    objectName: "supportToast"
                    Layout.fillWidth: true
                    Layout.preferredHeight: toastColumn.implicitHeight + 2 * Theme.spacingS
                    visible: App.support.bundlePath !== ""
                    onVisibleChanged: follower.show(this)
                    radius: Theme.radius
                    color: supportToast.mailOpened ? Qt.rgba(0.20, 0.74, 0.45, 0.10)
                                                   : Qt.rgba(0.97, 0.68, 0.10, 0.12)
                    border {
                        width: 1
                        color: supportToast.mailOpened ? Theme.accentGreen : Theme.accentOrange
                    }

                    ColumnLayout {
                        id: toastColumn

                        anchors {
                            left: parent.left
                            right: parent.right
                            top: parent.top
                            margins: Theme.spacingS
                        }
                        spacing: 2

                        Label {
                            objectName: "supportToastText"
                            Layout.fillWidth: true
                            text: supportToast.mailOpened
                                  ? qsTr("Your mail client should be opening with a draft to %1.")
                                    .arg(App.support.supportEmail)
                                  : qsTr("No mail program could be opened. Please write to %1 and attach the log bundle.")
                                    .arg(App.support.supportEmail)
                            color: Theme.text
                            font.pixelSize: Theme.fontSizeS
                            wrapMode: Text.WordWrap
                        }

                        Label {
                            Layout.fillWidth: true
                            text: qsTr("If you need to attach the log bundle manually, it's at:")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSizeXs
                            wrapMode: Text.WordWrap
                        }

                        // A field a screen reader reads and the keyboard reaches, to select from
                        // or copy whole.
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingS

                            TextArea {
                                id: bundlePathField

                                objectName: "bundlePath"
                                Layout.fillWidth: true
                                text: App.support.bundlePath
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                activeFocusOnTab: true
                                color: Theme.text
                                selectionColor: Theme.primary
                                selectedTextColor: "white"
                                font.family: Theme.monoFontFamily
                                font.pixelSize: Theme.fontSizeXs
                                wrapMode: TextEdit.WrapAnywhere
                                padding: Theme.spacingXs
                                Accessible.name: qsTr("Log bundle")

                                background: Rectangle {
                                    radius: Theme.radius / 2
                                    color: Theme.surface
                                    border {
                                        width: bundlePathField.activeFocus ? 2 : 1
                                        color: bundlePathField.activeFocus ? Theme.focusRing : Theme.divider
                                    }
                                }
                            }

                            SecondaryButton {
                                objectName: "copyBundlePathButton"
                                Layout.alignment: Qt.AlignTop
                                text: qsTr("Copy")
                                Accessible.description: qsTr("Copy the log bundle's path")
                                onClicked: {
                                    bundlePathField.selectAll()
                                    bundlePathField.copy()
                                    bundlePathField.deselect()
                                }
                            }
                        }
                    }
                }
            }

            Section {
                title: qsTr("About")

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingM

                    Image {
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        source: "../images/zentaloop-logo-48.png"
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            text: qsTr("Zentaloop %1").arg(App.settings.appVersion)
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                            font.weight: Font.Medium
                        }

                        Label {
                            Layout.fillWidth: true
                            text: qsTr("SIP softphone built on liblinphone 5.1, Qt 6.")
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSizeS
                            wrapMode: Text.WordWrap
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true

                    Item {
                        Layout.fillWidth: true
                    }

                    SecondaryButton {
                        objectName: "replayOnboardingButton"
                        text: qsTr("Replay onboarding")
                        onClicked: page.replayOnboardingRequested()
                    }
                }
            }

            Section {
                title: qsTr("Danger zone")
                subtitle: qsTr("Permanently delete your Zentaloop account, including your call and SMS history. This cannot be undone.")

                PrimaryButton {
                    objectName: "deleteAccountButton"
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: page.sectionWidth
                    text: App.settings.deletingAccount ? qsTr("Deleting…") : qsTr("Delete my account")
                    enabled: !App.settings.deletingAccount
                    colorBase: Theme.accentRedFill
                    colorHover: Theme.accentRedHi
                    onClicked: confirmDelete.open()
                }

                // Said as it shows: the keyboard is back on the button, the answer beside it.
                Announcement {
                    objectName: "deleteResult"
                    Layout.fillWidth: true
                    text: App.settings.deleteResult
                    pixelSize: Theme.fontSizeS
                }
            }

            Item {
                Layout.preferredHeight: Theme.spacingL
            }
        }
    }

    ConfirmDialog {
        id: confirmDelete

        objectName: "confirmDelete"
        title: qsTr("Delete account?")
        question: qsTr("This permanently deletes your Zentaloop account. Are you sure?")
        refuseText: qsTr("No")
        onAccepted: App.settings.deleteAccount()
    }
}
