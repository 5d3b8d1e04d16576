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
    // The parts of the window its first frame does not show are built right after that frame
    // (or each at once, should it be shown before then): the window opens without waiting for
    // them, and each exists, its creation code run, before the window takes any input.
    property bool layersBuilt: false

    // A layer holds the keyboard while nothing is shown above it. Qt's Tab chain runs through
    // every item of the window, covered or not, so what lies beneath a layer is disabled: it
    // takes neither the focus nor a key, a click or an accessibility action.
    readonly property bool _underCall: callOverlay.visible
    readonly property bool _underCredit: _underCall || buyCreditLayer.visible
    readonly property bool _underIntro: _underCredit || onboardingLayer.visible
    readonly property Item _topLayer: callOverlay.visible ? callLayer
                                    : buyCreditLayer.visible ? buyCreditLayer
                                    : onboardingLayer.visible ? onboardingLayer
                                    : loginLayer.visible ? loginLayer
                                    : registerLayer.visible ? registerLayer
                                    : shell.visible ? shell : null
    // Where the keyboard was in the shell, to go back there when a layer above it goes away.
    property Item _shellFocus: null
    property int _shellFocusReason: Qt.OtherFocusReason
    // The layer last given the keyboard, and the last one that covered the shell.
    property Item _focusedLayer: null
    property Item _lastCover: null

    function clampTab(index) {
        return Math.max(0, Math.min(index, lastTab))
    }

    function _contains(ancestor, item) {
        for (let it = item; it; it = it.parent) {
            if (it === ancestor)
                return true
        }
        return false
    }

    // The page of the current tab takes the focus and hands it on to its first field.
    function _focusCurrentPage() {
        const page = pages.children[pages.currentIndex].item
        if (page)
            page.forceActiveFocus()
    }

    // Gives the keyboard to the topmost layer, unless it has it already (the layer took it
    // itself, or a key or a click moved it on since): the in-call screen, the credit overlay and
    // the introduction hold it themselves; the sign-in and sign-up pages pass it to their first
    // field; the shell goes back to where it was before it was covered, or, after a call and
    // when that control is gone, to the current page (the dialler's number field). Focus that
    // rests on a layer's or a tab's loader, as it does when the control that held it goes, is
    // not had.
    function _focusTopLayer() {
        const layer = _topLayer
        _focusedLayer = layer
        const item = activeFocusItem
        const afterCall = _lastCover === callLayer
        if (layer === shell)
            _lastCover = null
        if (!layer || (item && item.visible && _contains(layer, item) && item !== layer
                       && item !== pages.children[pages.currentIndex]))
            return
        if (layer !== shell) {
            if (layer.item)
                layer.item.forceActiveFocus()
            return
        }
        const back = _shellFocus
        if (!afterCall && back && back.visible && back.enabled && _contains(shell, back))
            back.forceActiveFocus(_shellFocusReason)
        else
            _focusCurrentPage()
    }

    function _tabOn(forward) {
        activeFocusItem.nextItemInFocusChain(forward)
                       .forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    // Run once things have settled after a change of layer or of focus. A new top layer takes
    // the keyboard. Focus that fell back to the window or to a loader, or stays on something
    // hidden, because the control that held it was disabled or hidden (a button while its
    // request runs, a closed dialog, a layer that went), goes on to the top layer, so keys never
    // go nowhere; a window that is not active keeps its focus for when it comes back.
    function _settleFocus() {
        const item = activeFocusItem
        const lost = !item || item === contentItem || item === contentItem.parent || !item.visible
                     || item === _topLayer || item === pages.children[pages.currentIndex]
        if (_topLayer !== _focusedLayer || (active && lost))
            _focusTopLayer()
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
    onFrameSwapped: buildLayers()
    on_TopLayerChanged: {
        if (_topLayer && _topLayer !== shell)
            _lastCover = _topLayer
        focusSettler.restart()
    }
    onActiveFocusItemChanged: {
        const item = activeFocusItem
        if (item && item.parent !== pages && _contains(shell, item)) {
            _shellFocus = item
            _shellFocusReason = item.focusReason ?? Qt.OtherFocusReason
        }
        focusSettler.restart()
    }
    onSignedInChanged: {
        if (!signedIn) {
            buyCreditOpen = false
            _shellFocus = null
        } else {
            showSignUp = false
        }
    }
    onActiveChanged: focusSettler.restart()
    // Once the stored values are read: a later change of the tab is stored, never read back.
    Component.onCompleted: {
        pages.currentIndex = clampTab(navPrefs.lastPageIndex)
        focusSettler.restart()
    }

    Timer {
        id: focusSettler

        interval: 0

        onTriggered: window._settleFocus()
    }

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
        enabled: !window._underIntro
        currentIndex: pages.currentIndex

        // A page or a step waiting for its next control holds the focus outside the Tab chain;
        // Tab goes on from there, where Qt would start again from the top of the window.
        Keys.onTabPressed: event => window._tabOn((event.modifiers & Qt.ShiftModifier) === 0)
        Keys.onBacktabPressed: window._tabOn(false)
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
                if (window._topLayer === shell)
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
        enabled: !window._underCredit
        visible: window.signedIn ? !window.hasSeenOnboarding(App.session.email)
                                 : onboardingPrefs.seenEmails === ""
        source: "pages/OnboardingPage.qml"
    }

    LayerLoader {
        id: loginLayer

        anchors.fill: parent
        enabled: !window._underIntro
        visible: !window.signedIn && onboardingPrefs.seenEmails !== "" && !window.showSignUp
        source: "pages/LoginPage.qml"
    }

    LayerLoader {
        id: registerLayer

        anchors.fill: parent
        enabled: !window._underIntro
        visible: !window.signedIn && onboardingPrefs.seenEmails !== "" && window.showSignUp
        source: "pages/RegisterPage.qml"
    }

    Rectangle {
        id: callOverlay

        objectName: "callOverlay"
        anchors.fill: parent
        z: 1000
        color: "transparent"
        visible: App.auth.currentCall !== null

        LayerLoader {
            id: callLayer

            anchors.fill: parent
            source: "pages/CallPage.qml"
        }
    }

    LayerLoader {
        id: buyCreditLayer

        anchors.fill: parent
        z: 900
        enabled: !window._underCall
        visible: window.buyCreditOpen
        source: "pages/BuyCreditPage.qml"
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
            buyCreditLayer.active = true
            // Loaded by address, the overlay's type is not known here.
            buyCreditLayer.item.loadUrl(url) // qmllint disable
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
            window.forgetOnboardingForCurrentUser()
        }
    }

    Connections {
        target: onboardingLayer.item

        function onCompleted() {
            window.markOnboardingSeen(window._onboardingKeyForCurrentUser())
            window._handOverAnonymousOnboarding()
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
