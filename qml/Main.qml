import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.settings 1.0

ApplicationWindow {
    id: window

    readonly property int designSize: 720
    readonly property int safeWidth: Math.min(designSize, Math.max(480, Screen.desktopAvailableWidth - 16))
    readonly property int safeHeight: Math.min(designSize, Math.max(480, Screen.desktopAvailableHeight - 16))
    property bool showSignUp: false
    property bool buyCreditOpen: false

    readonly property bool signedIn: App.session.authenticated
    readonly property int lastTab: 5

    function clampTab(index) {
        return Math.max(0, Math.min(index, lastTab))
    }

    function handleRowAction(action, number) {
        if (!number)
            return
        switch (action) {
        case "call":
            App.auth.placeCall(number)
            break
        case "sms":
            App.sms.draftDestination = number
            pages.currentIndex = 2
            break
        case "airtime":
        case "databundle":
            App.airtime.setKind(action === "airtime" ? 0 /* Airtime */ : 1 /* DataBundle */)
            App.airtime.draftPhone = number
            pages.currentIndex = 3
            break
        }
    }

    function _onboardingKeyForCurrentUser() {
        return signedIn && App.session.email !== "" ? App.session.email : "_anon_"
    }

    function hasSeenOnboarding(key) {
        return key !== "" && ("," + onboardingPrefs.seenEmails + ",").indexOf("," + key + ",") >= 0
    }

    function markOnboardingSeen(key) {
        if (key === "" || hasSeenOnboarding(key))
            return
        onboardingPrefs.seenEmails = onboardingPrefs.seenEmails === ""
                ? key : onboardingPrefs.seenEmails + "," + key
    }

    function _withoutEntry(key) {
        return onboardingPrefs.seenEmails.split(",")
                .filter(entry => entry !== "" && entry !== key).join(",")
    }

    function forgetOnboardingForCurrentUser() {
        onboardingPrefs.seenEmails = _withoutEntry(_onboardingKeyForCurrentUser())
    }

    // An introduction completed while nobody was signed in belongs to the first account that
    // signs in afterwards; a later account on this installation still gets to see it.
    function _handOverAnonymousOnboarding() {
        if (!signedIn || !hasSeenOnboarding("_anon_") || App.session.email === "")
            return
        markOnboardingSeen(App.session.email)
        onboardingPrefs.seenEmails = _withoutEntry("_anon_")
    }

    title: qsTr("Zentaloop")
    visible: true
    color: Theme.background
    width: safeWidth
    height: safeHeight
    minimumWidth: safeWidth
    maximumWidth: safeWidth
    minimumHeight: safeHeight
    maximumHeight: safeHeight
    // Centred on the screen the window opens on: the available size covers the whole virtual
    // desktop, so on several screens it alone would place the window across them.
    x: Screen.virtualX + Math.max(0, (Math.min(Screen.width, Screen.desktopAvailableWidth) - width) / 2)
    y: Screen.virtualY + Math.max(0, (Math.min(Screen.height, Screen.desktopAvailableHeight) - height) / 2)

    palette {
        window: Theme.background
        windowText: Theme.text
        base: Theme.surface
        alternateBase: Theme.surfaceAlt
        text: Theme.text
        placeholderText: Theme.textDim
        button: Theme.surface
        buttonText: Theme.text
        highlight: Theme.primary
        highlightedText: "white"
        link: Theme.secondary
        mid: Theme.divider
        dark: Theme.textSecondary
        light: Theme.surface
        midlight: Theme.divider
        shadow: Qt.rgba(0, 0, 0, 0.08)
    }

    onClosing: navPrefs.lastPageIndex = pages.currentIndex
    onSignedInChanged: {
        if (!signedIn)
            buyCreditOpen = false
        else
            showSignUp = false
    }
    // Once the stored values are read: a later change of the tab is stored, never read back.
    Component.onCompleted: pages.currentIndex = clampTab(navPrefs.lastPageIndex)

    Settings {
        id: onboardingPrefs

        property string seenEmails: ""

        category: "onboarding"
    }

    Settings {
        id: navPrefs

        property int lastPageIndex: 0

        category: "ui"
    }

    OfflineBanner {
        id: offlineBanner

        objectName: "offlineBanner"
        anchors {
            top: parent.top
            left: parent.left
            right: parent.right
        }
        z: 1000
    }

    AppShell {
        id: shell

        objectName: "shell"
        anchors.fill: parent
        visible: window.signedIn
        currentIndex: pages.currentIndex

        onNavigate: index => pages.currentIndex = index
        onBuyCreditRequested: App.buyCredit.requestCreditUrl()
        onSignOutRequested: {
            App.auth.logout()
            pages.currentIndex = 0
        }

        StackLayout {
            id: pages

            objectName: "pages"
            anchors.fill: parent
            onCurrentIndexChanged: navPrefs.lastPageIndex = currentIndex

            DialerPage {}

            HistoryPage {
                onActionRequested: (action, number) => window.handleRowAction(action, number)
            }

            SmsPage {
                onActionRequested: (action, number) => window.handleRowAction(action, number)
            }

            AirtimePage {}

            ContactsPage {
                onActionRequested: (action, number) => window.handleRowAction(action, number)
            }

            SettingsPage {
                onAccountDeleted: App.auth.logout()
                onReplayOnboardingRequested: window.forgetOnboardingForCurrentUser()
            }
        }
    }

    OnboardingPage {
        id: onboarding

        anchors.fill: parent
        z: 800
        visible: window.signedIn ? !window.hasSeenOnboarding(App.session.email)
                                 : onboardingPrefs.seenEmails === ""

        onCompleted: {
            window.markOnboardingSeen(window._onboardingKeyForCurrentUser())
            window._handOverAnonymousOnboarding()
        }
    }

    LoginPage {
        anchors.fill: parent
        visible: !window.signedIn && onboardingPrefs.seenEmails !== "" && !window.showSignUp

        onSignUpRequested: window.showSignUp = true
    }

    RegisterPage {
        anchors.fill: parent
        visible: !window.signedIn && onboardingPrefs.seenEmails !== "" && window.showSignUp

        onSignInRequested: window.showSignUp = false
    }

    Rectangle {
        id: callOverlay

        objectName: "callOverlay"
        anchors.fill: parent
        z: 1000
        color: "transparent"
        visible: App.auth.currentCall !== null

        CallPage {
            anchors.fill: parent
        }
    }

    BuyCreditPage {
        id: buyCreditOverlay

        anchors.fill: parent
        z: 900
        visible: window.buyCreditOpen

        onClosed: window.buyCreditOpen = false
    }

    // A pushed pop-up carries the service's text: shown as plain text in a dialog of our own,
    // so markup in it can neither restyle the window nor make it fetch anything.
    Dialog {
        id: serverPopup

        property string text

        objectName: "serverPopup"
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, window.width - 2 * Theme.spacingXl)
        // A long text scrolls inside the dialog, which never outgrows the window.
        height: Math.min(implicitHeight, window.height - 2 * Theme.spacingXl)
        modal: true
        title: qsTr("Zentaloop")
        standardButtons: Dialog.Ok

        ScrollView {
            id: serverPopupScroll

            objectName: "serverPopupScroll"
            width: parent.width
            height: parent.height
            contentWidth: availableWidth
            ScrollBar.vertical.policy: contentHeight > height ? ScrollBar.AlwaysOn
                                                             : ScrollBar.AsNeeded

            Label {
                objectName: "serverPopupText"
                width: serverPopupScroll.availableWidth
                text: serverPopup.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }

    Connections {
        target: App.socket

        function onPopupReceived(title, body) {
            serverPopup.title = title !== "" ? title : qsTr("Zentaloop")
            serverPopup.text = body
            serverPopup.open()
        }
    }

    Connections {
        target: App.buyCredit

        function onCreditUrlReady(url) {
            buyCreditOverlay.loadUrl(url)
            window.buyCreditOpen = true
        }
    }

    Connections {
        target: App.auth

        function onRegistrationCompleted() {
            window.showSignUp = false
            window._handOverAnonymousOnboarding()
            pages.currentIndex = window.clampTab(navPrefs.lastPageIndex)
        }
    }
}
