import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

ApplicationWindow {
    id: window

    readonly property int designSize: 720
    readonly property int safeWidth: Math.min(designSize, Math.max(480, Screen.desktopAvailableWidth - 16))
    readonly property int safeHeight: Math.min(designSize, Math.max(480, Screen.desktopAvailableHeight - 16))
    property bool showSignUp: false
    property bool buyCreditOpen: false
    // The number of a call placed from a row sheet, until that call is over: should it fail,
    // the reason is said on the page it was placed from, not only on the dialler.
    property string rowCallNumber: ""

    readonly property bool signedIn: App.session.authenticated
    readonly property int lastTab: 5
    // The parts of the window its first frame does not show are built right after that frame
    // (or each at once, should it be shown before then): the window opens without waiting for
    // them, and each exists, its creation code run, before the window takes any input.
    property bool layersBuilt: false

    function clampTab(index) {
        return Math.max(0, Math.min(index, lastTab))
    }

    // The page of the current tab takes the focus and hands it on to its first control.
    function _focusCurrentPage() {
        const page = pages.children[pages.currentIndex].item
        if (page)
            page.forceActiveFocus()
    }

    // In document order, all in one turn of the event loop. A part built hidden takes no
    // keyboard from what the window shows.
    function buildLayers() {
        if (layersBuilt)
            return
        const focused = activeFocusItem
        for (const layer of [dialerTab, historyTab, smsTab, airtimeTab, contactsTab, settingsTab,
                             onboardingLayer, loginLayer, registerLayer, callLayer, buyCreditLayer])
            layer.active = true
        layersBuilt = true
        if (focused && activeFocusItem !== focused)
            focused.forceActiveFocus()
    }

    function handleRowAction(action, number) {
        if (!number)
            return
        switch (action) {
        case "call":
            rowCallNumber = number
            App.call.placeCall(number)
            if (App.call.currentCall === null)
                _rowCallOver()
            break
        case "sms":
            App.sms.draftDestination = number
            pages.currentIndex = 2
            break
        case "airtime":
        case "databundle":
            App.airtime.setKind(action === "airtime" ? AirtimeVM.Airtime : AirtimeVM.DataBundle)
            App.airtime.draftPhone = number
            pages.currentIndex = 3
            break
        }
    }

    function _rowCallOver() {
        if (rowCallNumber !== "" && App.call.callError !== "") {
            rowCallFailed.number = rowCallNumber
            rowCallFailed.say()
        }
        rowCallNumber = ""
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
        link: Theme.primaryText
        mid: Theme.divider
        dark: Theme.textSecondary
        light: Theme.surface
        midlight: Theme.divider
        shadow: Qt.rgba(0, 0, 0, 0.08)
    }

    onClosing: navPrefs.lastPageIndex = pages.currentIndex
    onFrameSwapped: buildLayers()
    onSignedInChanged: {
        if (!signedIn)
            buyCreditOpen = false
        else
            showSignUp = false
    }
    // Once the stored values are read: a later change of the tab is stored, never read back.
    Component.onCompleted: pages.currentIndex = clampTab(navPrefs.lastPageIndex)

    OnboardingRecord {
        id: onboarding

        objectName: "onboardingRecord"
        email: window.signedIn ? App.session.email : ""
    }

    SettingsStore {
        id: navPrefs

        property int lastPageIndex: 0

        category: "ui"
    }

    WindowLayers {
        id: layers

        objectName: "layers"
        anchors.fill: parent
        layers: [callLayer, buyCreditLayer, onboardingLayer, loginLayer, registerLayer, shell]
        closable: [buyCreditLayer]
        // A call ended leaves the keyboard on the page, ready for the next number.
        freshAfter: [callLayer]

        onEnterRequested: layer => {
            if (layer === shell)
                window._focusCurrentPage()
            else
                layer.item.forceActiveFocus()
        }
        onCloseRequested: window.buyCreditOpen = false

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
                onCurrentIndexChanged: {
                    navPrefs.lastPageIndex = currentIndex
                    if (layers.topLayer === shell)
                        window._focusCurrentPage()
                }

                LayerLoader {
                    id: dialerTab

                    source: "pages/DialerPage.qml"
                }

                LayerLoader {
                    id: historyTab

                    source: "pages/HistoryPage.qml"
                }

                LayerLoader {
                    id: smsTab

                    source: "pages/SmsPage.qml"
                }

                LayerLoader {
                    id: airtimeTab

                    source: "pages/AirtimePage.qml"
                }

                LayerLoader {
                    id: contactsTab

                    source: "pages/ContactsPage.qml"
                }

                LayerLoader {
                    id: settingsTab

                    source: "pages/SettingsPage.qml"
                }
            }
        }

        LayerLoader {
            id: onboardingLayer

            anchors.fill: parent
            z: 800
            visible: window.signedIn ? !onboarding.hasSeenOnboarding(App.session.email)
                                     : onboarding.seenEmails === ""
            source: "pages/OnboardingPage.qml"
        }

        LayerLoader {
            id: loginLayer

            anchors.fill: parent
            visible: !window.signedIn && onboarding.seenEmails !== "" && !window.showSignUp
            source: "pages/LoginPage.qml"
        }

        LayerLoader {
            id: registerLayer

            anchors.fill: parent
            visible: !window.signedIn && onboarding.seenEmails !== "" && window.showSignUp
            source: "pages/RegisterPage.qml"
        }

        LayerLoader {
            id: buyCreditLayer

            anchors.fill: parent
            z: 900
            visible: window.buyCreditOpen
            source: "pages/BuyCreditPage.qml"
        }
    }

    // What a dialog covers stays in sight as a picture: the layers beneath hide themselves.
    ShaderEffectSource {
        objectName: "coveredPicture"
        anchors.fill: layers
        visible: layers.underDialog
        sourceItem: visible ? layers : null
    }

    // The call's screen lies above everything the window shows, a dialog left open on a page
    // included: the call is answered at once, and the dialog is back once the call ends.
    Dialog {
        id: callOverlay

        objectName: "callOverlay"
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 1000
        padding: 0
        title: qsTr("Call")
        modal: true
        dim: false
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: App.call.currentCall !== null
        header: null
        footer: null
        background: null

        LayerLoader {
            id: callLayer

            anchors.fill: parent
            source: "pages/CallPage.qml"
        }
    }

    ServerPopup {
        id: serverPopup

        objectName: "serverPopup"
    }

    AlertDialog {
        id: rowCallFailed

        property string number

        objectName: "rowCallFailed"
        title: qsTr("Call to %1").arg(number)
        text: App.call.callError

        ClosesAtSignOut {
            dialog: rowCallFailed
        }
    }

    // Said once, over whatever page shows (a call's screen excepted), when the window starts or
    // as soon as it is found.
    AlertDialog {
        id: settingsNotSaved

        readonly property string path: App.settingsFile.damagedPath
        readonly property bool due: window.layersBuilt && path !== ""

        objectName: "settingsNotSaved"
        title: qsTr("Your settings are not saved")
        text: qsTr("The file that keeps your settings is damaged, so nothing you change is saved, your sign-in included. To start afresh, close Zentaloop and move this file elsewhere: %1").arg(path)

        onDueChanged: {
            if (due)
                say()
        }
    }

    Connections {
        target: App.buyCredit

        function onCreditUrlReady(url) {
            buyCreditLayer.active = true
            // Loaded by address, the overlay's type is not known here.
            buyCreditLayer.item.loadUrl(url) // qmllint disable
            window.buyCreditOpen = true
        }
    }

    Connections {
        target: App.call

        function onCurrentCallChanged() {
            if (App.call.currentCall === null)
                window._rowCallOver()
        }
    }

    Connections {
        target: App.auth

        function onRegistrationCompleted() {
            window.showSignUp = false
            onboarding.handOverAnonymousOnboarding()
            pages.currentIndex = window.clampTab(navPrefs.lastPageIndex)
        }
    }

    // The layers and tabs are loaded by address, so that none is even compiled before it is
    // built; their signals are taken here.
    Connections {
        target: historyTab.item

        function onActionRequested(action, number) {
            window.handleRowAction(action, number)
        }
    }

    Connections {
        target: smsTab.item

        function onActionRequested(action, number) {
            window.handleRowAction(action, number)
        }
    }

    Connections {
        target: contactsTab.item

        function onActionRequested(action, number) {
            window.handleRowAction(action, number)
        }
    }

    Connections {
        target: settingsTab.item

        function onAccountDeleted() {
            App.auth.logout()
        }

        function onReplayOnboardingRequested() {
            onboarding.forgetOnboardingForCurrentUser()
        }
    }

    Connections {
        target: onboardingLayer.item

        function onCompleted() {
            onboarding.completedByCurrentUser()
        }
    }

    Connections {
        target: loginLayer.item

        function onSignUpRequested() {
            window.showSignUp = true
        }
    }

    Connections {
        target: registerLayer.item

        function onSignInRequested() {
            window.showSignUp = false
        }
    }

    Connections {
        target: buyCreditLayer.item

        function onClosed() {
            window.buyCreditOpen = false
        }
    }
}
