// harness: sip-rig
import QtQuick
import QtTest
import Zentaloop

// The window by keyboard over the real view models, the service double and the SIP rig: a layer
// that covers the window keeps Tab and Backtab inside it, the focus goes somewhere sensible
// when a layer shows and when it goes and never rests where no control is, and a call's screen
// lies above whatever the page left open.
Item {
    id: stage

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        function createWindow(seen) {
            Harness.removeStoredValue("onboarding/seenEmails");
            Harness.removeStoredValue("ui/lastPageIndex");
            if (seen !== "")
                Harness.setStoredValue("onboarding/seenEmails", seen);
            const window = createTemporaryObject(mainComponent, null);
            verify(window);
            window.requestActivate();
            tryVerify(() => window.active, 5000, "the window is active");
            Harness.waitForFrame(window.contentItem);
            return window;
        }

        function item(window, name) {
            const found = findChild(window.contentItem, name);
            verify(found, name);
            return found;
        }

        // The window's onboarding record, a settings object rather than an item.
        function record(window) {
            const found = findChild(window, "onboardingRecord");
            verify(found, "onboardingRecord");
            return found;
        }

        // The item a layer's controls live in: the call's screen is a dialog's content.
        function layerItem(window, name) {
            const layer = item(window, name);
            return layer.opened !== undefined ? layer.contentItem : layer;
        }

        function signIn(window, tag, listed) {
            const email = Harness.createAccount(tag, { balance: 12.5, currency: "EUR" });
            if (listed)
                record(window).markOnboardingSeen(email);
            App.auth.login(email, "pw-" + tag);
            tryCompare(App.session, "authenticated", true, 15000);
            return email;
        }

        function registered() {
            tryCompare(App.auth, "state", 3 /* Registered */, 20000);
        }

        function placeCall() {
            registered();
            App.call.placeCall("1001");
            tryVerify(() => App.call.currentCall !== null, 10000);
            tryCompare(App.call.currentCall, "state", 4 /* Confirmed */, 15000);
        }

        // The far end 1001 calls the signed-in account; its screen shows the call ringing.
        function incomingCall(window) {
            registered();
            verify(Harness.farEndCalls("1001", App.session.sipUsername), "the far end dials");
            tryVerify(() => App.call.currentCall !== null, 15000, "the call comes in");
            tryVerify(() => item(window, "acceptBtn").visible, 10000, "Accept shows");
        }

        function focused(window) {
            return window.activeFocusItem;
        }

        // The layer last given the keyboard is the one on top, and it holds the named part:
        // the window has settled.
        function settled(window, layerName) {
            const layers = item(window, "layers");
            const part = layerItem(window, layerName);
            tryVerify(() => {
                const top = layers.topLayer;
                return top !== null && layers.settledTop === top
                       && (chain.inside(top, part) || chain.inside(part, top));
            }, 5000, layerName + " is on top and has been given the keyboard");
        }

        name: "Keyboard"
        when: windowShown

        Component {
            id: mainComponent

            Main {}
        }

        function cleanup() {
            if (App.call.currentCall)
                App.call.currentCall.hangup();
            tryVerify(() => App.call.currentCall === null, 10000);
            Harness.farEndsHangUp();
            if (App.session.authenticated)
                App.auth.logout();
            tryCompare(App.session, "authenticated", false);
        }

        // Each layer as the user meets it; Tab and Backtab, pressed more times than the layer
        // has controls, never leave it. The window settles first (registered, and the layer on
        // top given the keyboard): an introduction that a completed registration ends would
        // otherwise go away in the middle of the walk.
        function test_tabStaysInTheLayer_data() {
            const rows = [
                { tag: "introduction over the shell", layer: "onboardingPage", cover: "introduction" },
                { tag: "credit-purchase overlay", layer: "buyCreditPage", cover: "credit" },
                { tag: "call screen", layer: "callOverlay", cover: "call" },
                { tag: "credit-purchase overlay under a call", layer: "callOverlay", cover: "credit call" },
                { tag: "sign-in page", layer: "loginPage", cover: "" },
                { tag: "sign-up page", layer: "registerPage", cover: "sign-up" }
            ];
            const both = [];
            for (const row of rows) {
                both.push(Object.assign({}, row, { backwards: false }));
                both.push(Object.assign({}, row, { backwards: true, tag: row.tag + ", backwards" }));
            }
            return both;
        }

        function test_tabStaysInTheLayer(data) {
            // Another account's record: a completed registration hands no introduction over.
            const window = createWindow("someone-else@zentaloop.test");
            const signedIn = data.cover !== "" && data.cover !== "sign-up";
            if (data.cover === "sign-up")
                window.showSignUp = true;
            if (signedIn) {
                signIn(window, "tab", data.cover !== "introduction");
                registered();
            }
            if (data.cover.indexOf("credit") >= 0)
                window.buyCreditOpen = true;
            if (data.cover.indexOf("call") >= 0)
                placeCall();
            const layer = layerItem(window, data.layer);
            settled(window, data.layer);
            tryVerify(() => layer.visible && chain.inside(layer, focused(window)), 5000,
                      "the layer has the focus");
            const numberField = item(window, "numberField");
            const stops = chain.walk(test, window.contentItem, 25, data.backwards);
            for (let i = 0; i < stops.length; ++i)
                verify(chain.inside(layer, stops[i]),
                       "press " + (i + 1) + " left the layer for " + stops[i] + " (the layer "
                       + (layer.visible ? "still shows" : "has gone") + ")");
            compare(App.session.authenticated, signedIn);
            keyClick(Qt.Key_1);
            compare(numberField.text, "");
        }

        // Focus on every way into and out of a layer: the dialler's number field after the
        // sign-in and after a call, the control that opened the credit overlay (closed with
        // Escape) or a row's sheet after it, the introduction's main action when it is played
        // again and the page after it.
        function test_focusFollowsTheLayers() {
            const window = createWindow("_anon_");
            tryVerify(() => item(window, "emailField").activeFocus, 5000, "the sign-in page's first field");
            signIn(window, "focus", true);
            const numberField = item(window, "numberField");
            tryVerify(() => numberField.activeFocus, 5000, "the number field after the sign-in");

            const pill = item(window, "balancePill");
            pill.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryVerify(() => window.buyCreditOpen, 10000, "Space on the pill opens the overlay");
            tryVerify(() => focused(window) === item(window, "backButton"), 5000,
                      "the overlay's first control, not the overlay itself");
            keyClick(Qt.Key_Escape);
            tryVerify(() => !window.buyCreditOpen, 5000, "Escape closes the overlay");
            tryVerify(() => pill.activeFocus, 5000, "the pill after the overlay");

            placeCall();
            // Hang up was the call's one control when it went out.
            tryVerify(() => focused(window) === item(window, "hangupBtn"), 5000,
                      "a control of the call has the keyboard, not " + focused(window));
            App.call.currentCall.hangup();
            tryVerify(() => App.call.currentCall === null, 10000);
            tryVerify(() => numberField.activeFocus, 5000, "the number field after the call");

            item(window, "pages").currentIndex = 4;
            tryVerify(() => item(window, "searchField").activeFocus, 5000, "the page shown takes the focus");
            record(window).forgetOnboardingForCurrentUser();
            tryVerify(() => focused(window) === findChild(item(window, "onboardingPage"), "nextBtn"),
                      5000, "the introduction's main action");
            keyClick(Qt.Key_Escape);
            tryVerify(() => item(window, "searchField").activeFocus, 5000, "back after the introduction");

            item(window, "pages").currentIndex = 1;
            const calls = item(window, "callsList");
            tryVerify(() => calls.count > 0, 10000);
            calls.forceActiveFocus(Qt.TabFocusReason);
            const row = focused(window);
            keyClick(Qt.Key_Space);
            const sheet = findChild(item(window, "historyPage"), "actionsSheet");
            tryCompare(sheet, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(sheet, "visible", false);
            tryVerify(() => focused(window) === row, 5000, "the row after its sheet");
        }

        // A layer that a control of its own already gave the keyboard keeps it when the window
        // settles on it: the window enters a layer only when it has no focus of its own.
        function test_layerKeepsTheFocusItTook() {
            const window = createWindow("_anon_");
            signIn(window, "keeps", true);
            registered();
            settled(window, "shell");
            window.buyCreditOpen = true;
            // Before the window settles on the overlay: a key moved the focus on at once.
            const close = item(window, "secondaryButton");
            close.forceActiveFocus(Qt.TabFocusReason);
            settled(window, "buyCreditPage");
            verify(close.activeFocus, "Close keeps the keyboard, not " + focused(window));
        }

        // The window by keyboard alone: the rail is one Tab stop, its entries walked with the
        // arrow keys, Return on one; a page without a field gives the keyboard to its first
        // control, so it never rests where a screen reader finds nothing.
        function test_railByKeyboard() {
            const window = createWindow("_anon_");
            signIn(window, "rail", true);
            const pages = item(window, "pages");
            tryVerify(() => item(window, "numberField").activeFocus, 5000);
            item(window, "navEntry0").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            verify(item(window, "navEntry2").activeFocus);
            compare(pages.currentIndex, 0);
            keyClick(Qt.Key_Return);
            compare(pages.currentIndex, 2);
            verify(item(window, "destField").activeFocus);

            item(window, "navEntry1").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            const history = item(window, "historyPage");
            tryVerify(() => focused(window) === findChild(history, "refreshButton"), 5000,
                      "History's first control, not " + focused(window));
            keyClick(Qt.Key_Tab);
            verify(chain.inside(history, focused(window)));

            item(window, "navEntry5").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            const settings = item(window, "settingsPage");
            tryVerify(() => focused(window) === findChild(settings, "scheme_auto"), 5000,
                      "the settings' first control, not " + focused(window));
        }

        // A call that comes while a page's dialog is open shows above it: Accept is reachable by
        // the pointer, and once the call ends the dialog is back with the keyboard.
        function test_callAboveAPageDialog_data() {
            return [
                { tag: "contact form", page: 4, open: "contactsPage", dialog: "formDialog" },
                { tag: "delete account", page: 5, open: "settingsPage", dialog: "confirmDelete" },
                { tag: "vCard picker", page: 4, open: "contactsPage", dialog: "importPicker" }
            ];
        }

        function test_callAboveAPageDialog(data) {
            const window = createWindow("_anon_");
            signIn(window, "above", true);
            registered();
            const pages = item(window, "pages");
            pages.currentIndex = data.page;
            const page = item(window, data.open);
            if (data.dialog === "formDialog")
                page.openForm(-1);
            else if (data.dialog === "importPicker")
                page.openImportPicker();
            else
                findChild(page, data.dialog).open();
            const dialog = findChild(page, data.dialog);
            tryVerify(() => dialog.visible, 5000, "the dialog is open");

            incomingCall(window);
            const accept = item(window, "acceptBtn");
            Harness.waitForFrame(accept);
            mouseClick(accept);
            tryCompare(App.call.currentCall, "state", 4 /* Confirmed */, 15000);
            verify(dialog.visible, "the dialog waits under the call");
            App.call.currentCall.hangup();
            tryVerify(() => App.call.currentCall === null, 10000);
            verify(dialog.visible, "the dialog is back");
            tryVerify(() => chain.inside(dialog.contentItem.parent, focused(window)), 5000,
                      "the dialog has the keyboard again, not " + focused(window));
            dialog.close();
        }

        // Accept hides with the keyboard on it: the connected call's first control takes it, as
        // the keyboard moved it there.
        function test_acceptLeavesTheKeyboardOnTheCall() {
            const window = createWindow("_anon_");
            signIn(window, "accept", true);
            incomingCall(window);
            const accept = item(window, "acceptBtn");
            tryVerify(() => focused(window) === item(window, "declineBtn"), 5000,
                      "a ringing call offers Decline first, not " + focused(window));
            accept.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryCompare(App.call.currentCall, "state", 4 /* Confirmed */, 15000);
            const mute = item(window, "muteBtn");
            tryVerify(() => mute.activeFocus, 5000, "Mute has the keyboard, not " + focused(window));
            verify(mute.visualFocus, "with its focus ring");
        }
    }
}
