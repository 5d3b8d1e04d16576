// harness: real-app
import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// Every kind of button the window has, by Return, the keypad's Enter and Space: each press acts
// once. Qt Quick Controls' own kinds stand for any button a page may declare; the shared
// components; the buttons that pages declare for themselves, found where they live; and the items
// a screen reader reads as a button or a link. Return in a field still submits its form, and a
// Return with a modifier presses nothing.
Item {
    id: stage

    width: 720
    height: 720

    Component {
        id: spyComponent

        SignalSpy {}
    }

    Component {
        id: callComponent

        FakeCall {}
    }

    Component {
        id: qtKinds

        Column {
            property int plainPresses: 0
            property int linkPresses: 0

            Button { objectName: "Button"; text: "Button" }
            ToolButton { objectName: "ToolButton"; text: "Tool" }
            RoundButton { objectName: "RoundButton"; text: "R" }
            TabBar {
                objectName: "tabBar"
                width: 200

                TabButton { text: "One" }
                TabButton { objectName: "TabButton"; text: "Two" }
            }
            RadioButton { objectName: "RadioButton"; text: "Radio" }
            CheckBox { objectName: "CheckBox"; text: "Check" }
            Switch { objectName: "Switch"; text: "Switch" }
            ItemDelegate { objectName: "ItemDelegate"; text: "Row" }
            PrimaryButton { objectName: "PrimaryButton"; text: "Primary" }
            SecondaryButton { objectName: "SecondaryButton"; text: "Secondary" }
            IconToolButton { objectName: "IconToolButton"; iconName: "refresh"; text: "Refresh" }
            FormButton { objectName: "FormButton"; text: "Form" }
            LinkLabel { objectName: "LinkLabel"; text: "Link" }
            ComboBox { objectName: "ComboBox"; model: ["One", "Two"] }
            ThemedComboBox { objectName: "ThemedComboBox"; model: ["One", "Two"] }
            Rectangle {
                objectName: "plainButton"
                width: 40
                height: 20
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Plain"
                Keys.onSpacePressed: parent.plainPresses += 1
            }
            Rectangle {
                objectName: "plainLink"
                width: 40
                height: 20
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: "Link"
                Keys.onSpacePressed: parent.linkPresses += 1
            }
        }
    }

    Component {
        id: callPage

        CallPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: loginPage

        LoginPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: onboardingPage

        OnboardingPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: rail

        SideRail {
            height: stage.height
        }
    }

    Component {
        id: settingsPage

        SettingsPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: historyPage

        HistoryPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: topBar

        TopBar {
            width: stage.width
        }
    }

    Component {
        id: sheet

        ContactActionsPopup {
            contactName: "Ann"
            contactPhone: "+33612345678"
            contactIndex: 0
        }
    }

    Component {
        id: dialerPage

        DialerPage {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        id: test

        // The keys that press a button, as the user types them.
        readonly property var keys: [
            { name: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { name: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier },
            { name: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier }
        ]
        readonly property var kinds: [
            "Button", "ToolButton", "RoundButton", "TabButton", "RadioButton", "CheckBox", "Switch",
            "ItemDelegate", "PrimaryButton", "SecondaryButton", "IconToolButton", "FormButton",
            "LinkLabel", "plainButton", "plainLink", "ComboBox", "ThemedComboBox",
            "call screen's Accept", "call screen's Mute", "call screen's keypad key",
            "reset dialog's e-mail channel", "introduction's Skip", "rail's Sign out", "rail's entry",
            "colour scheme", "History's Mobile Recharge tab", "balance pill", "row sheet's tile",
            "row sheet's Edit", "dialler's key"
        ]

        name: "ButtonKeys"
        when: windowShown

        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, test, { target: target, signalName: signalName })
        }

        function child(root, name) {
            const found = findChild(root, name)
            verify(found, "no item " + name)
            return found
        }

        function page(component, properties) {
            const made = createTemporaryObject(component, stage, properties || {})
            verify(made)
            return made
        }

        // The button of that kind, shown and ready, and how many times it has acted so far.
        function press(kind) {
            switch (kind) {
            case "TabButton": {
                const made = page(qtKinds)
                const bar = child(made, "tabBar")
                return { button: child(made, kind), acted: () => bar.currentIndex }
            }
            case "plainButton":
            case "plainLink": {
                const made = page(qtKinds)
                return { button: child(made, kind),
                         acted: () => kind === "plainButton" ? made.plainPresses : made.linkPresses }
            }
            case "LinkLabel": {
                const link = child(page(qtKinds), kind)
                const activated = spy(link, "activated")
                return { button: link, acted: () => activated.count }
            }
            // A combo box's press opens its list.
            case "ComboBox":
            case "ThemedComboBox": {
                const box = child(page(qtKinds), kind)
                return { button: box, acted: () => box.popup.visible ? 1 : 0, after: () => box.popup.close() }
            }
            case "call screen's Accept": {
                const call = createTemporaryObject(callComponent, test, { state: 2 })
                return { button: child(page(callPage, { call: call }), "acceptBtn"), acted: () => call.answers }
            }
            case "call screen's Mute": {
                const call = createTemporaryObject(callComponent, test, { state: 4 })
                return { button: child(page(callPage, { call: call }), "muteBtn"), acted: () => call.muted ? 1 : 0 }
            }
            case "call screen's keypad key": {
                const call = createTemporaryObject(callComponent, test, { state: 4 })
                const screen = page(callPage, { call: call })
                mouseClick(child(screen, "keypadBtn"))
                return { button: child(screen, "dtmf5"), acted: () => call.dtmf.length }
            }
            case "reset dialog's e-mail channel": {
                const login = page(loginPage)
                const dialog = child(login, "resetDialog")
                dialog.maskedEmail = "ua***@zentaloop.test"
                dialog.open()
                tryCompare(dialog, "opened", true)
                dialog.step = 2
                const channel = child(login, "emailChannelBtn")
                const clicked = spy(channel, "clicked")
                return { button: channel, acted: () => clicked.count, after: () => dialog.close() }
            }
            case "introduction's Skip": {
                const intro = page(onboardingPage)
                const completed = spy(intro, "completed")
                return { button: child(intro, "skipBtn"), acted: () => completed.count }
            }
            case "rail's Sign out": {
                const made = page(rail)
                const out = spy(made, "signOutRequested")
                return { button: child(made, "signOutButton"), acted: () => out.count }
            }
            case "rail's entry": {
                const made = page(rail)
                const navigated = spy(made, "navigate")
                return { button: child(made, "navEntry3"), acted: () => navigated.count }
            }
            case "colour scheme": {
                Theme.mode = "light"
                return { button: child(page(settingsPage), "scheme_dark"), acted: () => Theme.mode === "dark" ? 1 : 0 }
            }
            case "History's Mobile Recharge tab": {
                const history = page(historyPage)
                const tabs = child(history, "historyTabs")
                return { button: tabs.itemAt(1), acted: () => tabs.currentIndex }
            }
            case "balance pill": {
                const bar = page(topBar)
                const asked = spy(bar, "buyCreditRequested")
                return { button: child(bar, "balancePill"), acted: () => asked.count }
            }
            case "row sheet's tile":
            case "row sheet's Edit": {
                const popup = page(sheet)
                popup.open()
                tryCompare(popup, "opened", true)
                const tile = kind === "row sheet's tile"
                const asked = spy(popup, tile ? "actionRequested" : "editRequested")
                return { button: child(popup.contentItem, tile ? "smsAction" : "editAction"), acted: () => asked.count }
            }
            case "dialler's key": {
                // The number typed is the account's, kept by the view model across pages.
                App.call.typedNumber = ""
                const dialer = page(dialerPage)
                const number = child(dialer, "numberField")
                return { button: child(dialer, "key7"), acted: () => number.text.length }
            }
            default: {
                const button = child(page(qtKinds), kind)
                const clicked = spy(button, "clicked")
                return { button: button, acted: () => clicked.count }
            }
            }
        }

        // Signed in, so the rail's sign-out and the balance pill show.
        function initTestCase() {
            verify(Harness.realApp)
            const email = Harness.createAccount("buttonkeys", { balance: 12.5, currency: "EUR" })
            App.auth.login(email, "pw-buttonkeys")
            tryCompare(App.session, "authenticated", true, 15000)
        }

        function cleanupTestCase() {
            App.auth.logout()
            tryCompare(App.session, "authenticated", false)
        }

        function init() {
            Theme.mode = "light"
        }

        function test_aKeyPressesOnce_data() {
            const rows = []
            for (const kind of kinds) {
                for (const key of keys)
                    rows.push({ tag: kind + ", " + key.name, kind: kind, key: key.key, modifiers: key.modifiers })
            }
            return rows
        }

        function test_aKeyPressesOnce(data) {
            const pressed = press(data.kind)
            // What the page does once it has settled (the call screen's first control) is done.
            wait(0)
            verify(pressed.button.visible && pressed.button.enabled, data.kind + " shows")
            pressed.button.forceActiveFocus(Qt.TabFocusReason)
            verify(pressed.button.activeFocus, data.kind + " has the keyboard")
            compare(pressed.acted(), 0)
            keyClick(data.key, data.modifiers)
            compare(pressed.acted(), 1, data.kind + " acted once")
            if (pressed.after)
                pressed.after()
        }

        // On a combo box's open list each key that opened it takes the highlighted entry and
        // closes the list, as a second press of a button would not: the list is not opened anew.
        function test_anOpenListTakesTheHighlightedEntry_data() {
            return keys.map(key => ({ tag: key.name, key: key.key, modifiers: key.modifiers }))
        }

        function test_anOpenListTakesTheHighlightedEntry(data) {
            const box = child(page(qtKinds), "ThemedComboBox")
            box.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key, data.modifiers)
            tryCompare(box.popup, "opened", true)
            keyClick(Qt.Key_Down)
            compare(box.highlightedIndex, 1)
            keyClick(data.key, data.modifiers)
            tryCompare(box.popup, "visible", false)
            compare(box.currentIndex, 1)
            verify(box.activeFocus, "the box keeps the keyboard")
        }

        // Return in a form's field is the form's: the field's own action runs, no button beside
        // it is pressed; with a modifier, Return presses no button.
        function test_returnElsewhere() {
            const login = page(loginPage)
            const signIn = spy(child(login, "signInBtn"), "clicked")
            const forgot = spy(child(login, "forgotLink"), "activated")
            child(login, "emailField").text = "nobody@zentaloop.test"
            child(login, "passwordField").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(signIn.count, 0)
            compare(forgot.count, 0)

            const pressed = press("Button")
            pressed.button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(pressed.acted(), 0)
        }
    }
}
