// harness: sip-rig
import QtQuick
import QtTest
import Zentaloop

// The window by keyboard over the real view models, the service double and the SIP rig: a layer
// that covers the window keeps Tab and Backtab inside it, and the focus goes somewhere sensible
// when a layer shows and when it goes.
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

        function signIn(window, tag, listed) {
            const email = Harness.createAccount(tag, { balance: 12.5, currency: "EUR" });
            if (listed)
                window.markOnboardingSeen(email);
            App.auth.login(email, "pw-" + tag);
            tryCompare(App.session, "authenticated", true, 15000);
            return email;
        }

        function placeCall() {
            tryCompare(App.auth, "state", 3 /* Registered */, 20000);
            App.auth.placeCall("1001");
            tryVerify(() => App.auth.currentCall !== null, 10000);
            tryCompare(App.auth.currentCall, "state", 4 /* Confirmed */, 15000);
        }

        function focused(window) {
            return window.activeFocusItem;
        }

        name: "Keyboard"
        when: windowShown

        Component {
            id: mainComponent

            Main {}
        }

        function cleanup() {
            if (App.auth.currentCall)
                App.auth.currentCall.hangup();
            tryVerify(() => App.auth.currentCall === null, 10000);
            if (App.session.authenticated)
                App.auth.logout();
            tryCompare(App.session, "authenticated", false);
        }

        // Each layer as the user meets it; Tab and Backtab, pressed more times than the layer
        // has controls, never leave it.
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
            const window = createWindow("_anon_");
            const signedIn = data.cover !== "" && data.cover !== "sign-up";
            if (data.cover === "sign-up")
                window.showSignUp = true;
            if (signedIn)
                signIn(window, "tab", data.cover !== "introduction");
            if (data.cover.indexOf("credit") >= 0)
                window.buyCreditOpen = true;
            if (data.cover.indexOf("call") >= 0)
                placeCall();
            const layer = item(window, data.layer);
            tryVerify(() => layer.visible && chain.inside(layer, focused(window)), 5000,
                      "the layer has the focus");
            const numberField = item(window, "numberField");
            const stops = chain.walk(test, window.contentItem, 25, data.backwards);
            for (let i = 0; i < stops.length; ++i)
                verify(chain.inside(layer, stops[i]), "press " + (i + 1) + " left the layer for " + stops[i]);
            compare(App.session.authenticated, signedIn);
            keyClick(Qt.Key_1);
            compare(numberField.text, "");
        }

        // Focus on every way into and out of a layer: the dialler's number field after the
        // sign-in and after a call, the control that opened the credit overlay or a row's sheet
        // after it, the page after the introduction.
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
            tryVerify(() => focused(window) === item(window, "buyCreditPage"), 5000);
            item(window, "secondaryButton").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryVerify(() => pill.activeFocus, 5000, "the pill after the overlay");

            placeCall();
            tryVerify(() => chain.inside(item(window, "callOverlay"), focused(window)), 5000);
            App.auth.currentCall.hangup();
            tryVerify(() => App.auth.currentCall === null, 10000);
            tryVerify(() => numberField.activeFocus, 5000, "the number field after the call");

            item(window, "pages").currentIndex = 4;
            tryVerify(() => item(window, "searchField").activeFocus, 5000, "the page shown takes the focus");
            window.forgetOnboardingForCurrentUser();
            tryVerify(() => focused(window) === item(window, "onboardingPage"), 5000);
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

        // The window by keyboard alone: the rail's entries with the arrow keys, Return on one; a
        // page without a field holds the focus itself, and Tab goes on into it from there.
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
            verify(history.activeFocus);
            keyClick(Qt.Key_Tab);
            compare(focused(window).objectName, "refreshButton");
            verify(chain.inside(history, focused(window)));
        }
    }
}
