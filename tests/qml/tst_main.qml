// harness: sip-rig
import QtQuick
import QtTest
import Zentaloop

// The window over the real view models, the service double and the SIP rig: which layer shows
// when, the onboarding record, the remembered tab, row actions, pushed events.
Item {
    id: stage

    TestCase {
        id: test

        property string password: ""

        function createWindow(stored) {
            Harness.removeStoredValue("onboarding/seenEmails");
            Harness.removeStoredValue("ui/lastPageIndex");
            for (const key in stored)
                Harness.setStoredValue(key, stored[key]);
            const window = createTemporaryObject(mainComponent, null);
            verify(window);
            Harness.waitForFrame(window.contentItem);
            return window;
        }

        // The window's settings reach the store a moment after they change.
        function stored(key, value) {
            tryVerify(() => String(Harness.storedValue(key)) === String(value), 3000,
                      key + " stored as " + value);
        }

        function item(window, name, page) {
            const found = findChild(page ? item(window, page) : window.contentItem, name);
            verify(found, name);
            return found;
        }

        // The window's onboarding record, a settings object rather than an item.
        function record(window) {
            const found = findChild(window, "onboardingRecord");
            verify(found, "onboardingRecord");
            return found;
        }

        function shown(window) {
            return {
                onboarding: item(window, "onboardingPage").visible,
                login: item(window, "loginPage").visible,
                register: item(window, "registerPage").visible,
                shell: item(window, "shell").visible,
                credit: item(window, "buyCreditPage").visible,
                call: item(window, "callOverlay").visible
            };
        }

        function signIn(tag) {
            const email = Harness.createAccount(tag, { balance: 12.5, currency: "EUR" });
            password = "pw-" + tag;
            App.auth.login(email, password);
            tryCompare(App.session, "authenticated", true, 15000);
            return email;
        }

        function signInAndRegister(tag) {
            const email = signIn(tag);
            tryCompare(App.auth, "state", 3 /* Registered */, 20000);
            return email;
        }

        function cleanup() {
            if (App.call.currentCall)
                App.call.currentCall.hangup();
            tryVerify(() => App.call.currentCall === null, 10000);
            if (App.session.authenticated)
                App.auth.logout();
            tryCompare(App.session, "authenticated", false);
        }

        name: "Main"
        when: windowShown

        SignalSpy {
            id: popupShows

            signalName: "aboutToShow"
        }

        Component {
            id: mainComponent

            Main {}
        }

        function test_signedOutLayers_data() {
            return [
                { tag: "first launch", seen: "", signUp: false,
                  onboarding: true, login: false, register: false },
                { tag: "introduction seen", seen: "_anon_", signUp: false,
                  onboarding: false, login: true, register: false },
                { tag: "another account's record", seen: "a@b.test", signUp: false,
                  onboarding: false, login: true, register: false },
                { tag: "sign-up asked for", seen: "_anon_", signUp: true,
                  onboarding: false, login: false, register: true }
            ];
        }

        function test_signedOutLayers(data) {
            const window = createWindow({ "onboarding/seenEmails": data.seen });
            window.showSignUp = data.signUp;
            const layers = shown(window);
            compare(layers.onboarding, data.onboarding);
            compare(layers.login, data.login);
            compare(layers.register, data.register);
            compare(layers.shell, false);
            compare(layers.credit, false);
            compare(layers.call, false);
        }

        // Signed in, the shell shows whatever the sign-up flag says; the introduction covers it
        // while the account is not listed, the credit overlay whenever it is open.
        function test_signedInLayers_data() {
            return [
                { tag: "listed", listed: true, signUp: false, credit: false, onboarding: false },
                { tag: "not listed", listed: false, signUp: false, credit: false, onboarding: true },
                { tag: "sign-up flag left on", listed: true, signUp: true, credit: false, onboarding: false },
                { tag: "credit overlay open", listed: false, signUp: false, credit: true, onboarding: true }
            ];
        }

        function test_signedInLayers(data) {
            const window = createWindow({ "onboarding/seenEmails": "other@zentaloop.test" });
            const email = signIn("layers");
            if (data.listed)
                record(window).markOnboardingSeen(email);
            window.showSignUp = data.signUp;
            window.buyCreditOpen = data.credit;
            const layers = shown(window);
            verify(layers.shell);
            compare(layers.onboarding, data.onboarding);
            compare(layers.login, false);
            compare(layers.register, false);
            compare(layers.credit, data.credit);
            compare(layers.call, false);
        }

        function test_introductionCompletedLeadsToSignIn_data() {
            return [
                { tag: "skip button", how: "skip" },
                { tag: "escape", how: "escape" }
            ];
        }

        function test_introductionCompletedLeadsToSignIn(data) {
            const window = createWindow({});
            const onboarding = item(window, "onboardingPage");
            if (data.how === "skip") {
                mouseClick(item(window, "skipBtn", "onboardingPage"));
            } else {
                onboarding.forceActiveFocus();
                keyClick(Qt.Key_Escape);
            }
            tryCompare(onboarding, "visible", false);
            stored("onboarding/seenEmails", "_anon_");
            verify(item(window, "loginPage").visible);
        }

        function test_onboardingRecord_data() {
            const a = "ann@zentaloop.test";
            return [
                { tag: "whole entry", seen: a, key: a, has: true },
                { tag: "only its tail", seen: a, key: "nn@zentaloop.test", has: false },
                { tag: "longer by a letter", seen: a, key: "jann@zentaloop.test", has: false },
                { tag: "other letter case", seen: a, key: "Ann@zentaloop.test", has: false },
                { tag: "empty key", seen: a, key: "", has: false },
                { tag: "in a list", seen: "_anon_," + a + ",b@c.test", key: a, has: true }
            ];
        }

        function test_onboardingRecord(data) {
            const window = createWindow({ "onboarding/seenEmails": data.seen });
            compare(record(window).hasSeenOnboarding(data.key), data.has);
        }

        function test_markOnboardingSeen() {
            const window = createWindow({});
            record(window).markOnboardingSeen("");
            compare(Harness.storedValue("onboarding/seenEmails") || "", "");
            record(window).markOnboardingSeen("a@b.test");
            stored("onboarding/seenEmails", "a@b.test");
            record(window).markOnboardingSeen("a@b.test");
            record(window).markOnboardingSeen("_anon_");
            stored("onboarding/seenEmails", "a@b.test,_anon_");
        }

        function test_forgetOnboarding() {
            const window = createWindow({});
            const email = signInAndRegister("forget");
            record(window).markOnboardingSeen("_anon_");
            record(window).markOnboardingSeen(email);
            record(window).markOnboardingSeen("b@zentaloop.test");
            record(window).forgetOnboardingForCurrentUser();
            stored("onboarding/seenEmails", "_anon_,b@zentaloop.test");
            verify(item(window, "onboardingPage").visible);

            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            record(window).forgetOnboardingForCurrentUser();
            stored("onboarding/seenEmails", "b@zentaloop.test");
        }

        function test_storedTabClamped_data() {
            return [
                { tag: "above the last tab", stored: 9, tab: 5 },
                { tag: "below the first", stored: -3, tab: 0 },
                { tag: "in range", stored: 4, tab: 4 }
            ];
        }

        function test_storedTabClamped(data) {
            const window = createWindow({ "ui/lastPageIndex": data.stored });
            compare(item(window, "pages").currentIndex, data.tab);
        }

        // The introduction completed before the first sign-in goes to that account alone: it
        // is gone once registration completes, and a second account still sees the introduction.
        function test_signedInLayersAndAnonymousHandOver() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_", "ui/lastPageIndex": 2 });
            const email = signIn("first");
            let layers = shown(window);
            verify(layers.shell);
            verify(!layers.login && !layers.register);
            tryCompare(App.auth, "state", 3 /* Registered */, 20000);
            tryCompare(item(window, "onboardingPage"), "visible", false);
            stored("onboarding/seenEmails", email);
            compare(item(window, "pages").currentIndex, 2);

            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            verify(item(window, "loginPage").visible);
            signInAndRegister("second");
            verify(item(window, "onboardingPage").visible);
            verify(item(window, "shell").visible);
        }

        function test_signUpFlagClearedBySignIn() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_" });
            window.showSignUp = true;
            signIn("signup");
            compare(window.showSignUp, false);
            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            verify(item(window, "loginPage").visible);
        }

        function test_rowActions() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_" });
            signInAndRegister("rows");
            const pages = item(window, "pages");
            pages.currentIndex = 1;

            window.handleRowAction("sms", "");
            window.handleRowAction("fax", "+33612345678");
            compare(pages.currentIndex, 1);

            window.handleRowAction("sms", "+33612345678");
            compare(pages.currentIndex, 2);
            tryCompare(item(window, "destField", "smsPage"), "text", "+33612345678");
            compare(App.sms.draftDestination, "");

            window.handleRowAction("databundle", "+33687654321");
            compare(pages.currentIndex, 3);
            compare(App.airtime.kind, 1 /* DataBundle */);
            tryCompare(item(window, "phoneField", "airtimePage"), "text", "+33687654321");

            window.handleRowAction("airtime", "+33611111111");
            compare(App.airtime.kind, 0 /* Airtime */);
            stored("ui/lastPageIndex", 3);

            window.handleRowAction("call", "1001");
            tryVerify(() => App.call.currentCall !== null, 10000);
            compare(pages.currentIndex, 3);
            verify(item(window, "callOverlay").visible);
            tryCompare(App.call.currentCall, "state", 4 /* Confirmed */, 15000);
            Harness.screenshot(window, "in-call");
            // A pop-up the service pushes during the call waits for its end: the call's screen
            // lies above everything.
            const popup = item(window, "serverPopup");
            tryCompare(App.socket, "state", 2 /* Connected */, 15000);
            verify(Harness.pushEvent(App.session.email, "show_popup", { title: "", body: "later" }) > 0);
            tryCompare(popup, "waiting", true, 10000);
            verify(!popup.visible);
            App.call.currentCall.hangup();
            tryVerify(() => App.call.currentCall === null, 10000);
            verify(!item(window, "callOverlay").visible);
            tryCompare(popup, "opened", true, 5000);
            compare(item(window, "serverPopupText").text, "later");
            popup.close();

            // A call the far side refuses is said on the page it was placed from, with its
            // number; one ended normally says nothing.
            const failed = item(window, "rowCallFailed");
            verify(!failed.visible);
            pages.currentIndex = 1;
            window.handleRowAction("call", "1003");
            tryCompare(failed, "opened", true, 15000);
            compare(pages.currentIndex, 1);
            verify(failed.title.indexOf("1003") >= 0, failed.title);
            verify(App.call.callError !== "");
            compare(item(window, "rowCallFailedReason").text, App.call.callError);
            Harness.screenshot(window, "row-call-failed");
            failed.close();
            tryCompare(failed, "visible", false);
            compare(window.rowCallNumber, "");
        }

        // What the service pushed to an account is that account's: the session's end closes
        // its pop-up, and drops one waiting for a call's end when the sign-out ends the call.
        function test_popupsEndWithTheSession() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_" });
            const popup = item(window, "serverPopup");
            popupShows.target = popup;
            const first = signInAndRegister("popup");
            tryCompare(App.socket, "state", 2 /* Connected */, 15000);
            verify(Harness.pushEvent(first, "show_popup", { title: "For the first", body: "yours" }) > 0);
            tryCompare(popup, "opened", true, 10000);
            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            tryCompare(popup, "visible", false);
            verify(item(window, "loginPage").visible);

            const next = signInAndRegister("popup");
            tryCompare(App.socket, "state", 2 /* Connected */, 15000);
            window.handleRowAction("call", "1001");
            tryVerify(() => App.call.currentCall !== null, 10000);
            tryCompare(App.call.currentCall, "state", 4 /* Confirmed */, 15000);
            verify(Harness.pushEvent(next, "show_popup", { title: "", body: "after the call" }) > 0);
            tryCompare(popup, "waiting", true, 10000);
            popupShows.clear();
            verify(Harness.pushEvent(next, "force_logout") > 0);
            tryCompare(App.session, "authenticated", false, 10000);
            tryVerify(() => App.call.currentCall === null, 10000);
            verify(Harness.waitForFrame(window.contentItem));
            wait(200);
            compare(popupShows.count, 0, "the waiting pop-up never opens");
            verify(!popup.waiting);
            verify(!popup.visible);
        }

        function test_signOutThroughTheRailStoresTheDialler() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_", "ui/lastPageIndex": 4 });
            signIn("rail");
            const shell = item(window, "shell");
            shell.signOutRequested();
            tryCompare(App.session, "authenticated", false);
            compare(item(window, "pages").currentIndex, 0);
            stored("ui/lastPageIndex", 0);
        }

        function test_pushedEvents() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_", "ui/lastPageIndex": 5 });
            const email = signInAndRegister("push");
            tryCompare(App.socket, "state", 2 /* Connected */, 15000);

            const popup = item(window, "serverPopup");
            verify(Harness.pushEvent(email, "show_popup", { title: "", body: "<img src='http://127.0.0.1:9/x.png'>hello" }) > 0);
            tryCompare(popup, "opened", true, 10000);
            compare(popup.title, "Zentaloop");
            compare(item(window, "serverPopupText").textFormat, Text.PlainText);
            verify(Harness.pushEvent(email, "show_popup", { title: "Second", body: "two" }) > 0);
            tryCompare(item(window, "serverPopupText"), "text", "two", 10000);
            compare(popup.title, "Second");
            popup.close();
            tryCompare(popup, "visible", false);

            // A long text scrolls to its end inside a dialog that fits the window.
            const sentences = [];
            for (let i = 1; i <= 59; ++i)
                sentences.push("Sentence " + i + " of a long notice from the service.");
            verify(Harness.pushEvent(email, "show_popup", { title: "Notice", body: sentences.join(" ") }) > 0);
            tryCompare(popup, "opened", true, 10000);
            Harness.waitForFrame(window.contentItem);
            verify(popup.height <= window.height, popup.height + " > " + window.height);
            const body = item(window, "serverPopupText");
            let flick = body.parent;
            while (flick && flick.contentY === undefined)
                flick = flick.parent;
            if (flick)
                flick.contentY = flick.contentHeight - flick.height;
            Harness.waitForFrame(window.contentItem);
            const bodyEnd = body.mapToItem(null, 0, body.height).y;
            verify(bodyEnd <= popup.footer.mapToItem(null, 0, 0).y, "the last line shows above OK");
            verify(bodyEnd <= flick.mapToItem(null, 0, flick.height).y + 1, "and in the view");
            verify(Harness.screenshot(window, "long-popup") !== "");
            popup.close();
            tryCompare(popup, "visible", false);

            // By keyboard: the text has the keyboard as the pop-up opens, so the arrows and the
            // page keys scroll it; Tab reaches OK, Escape closes it and the keyboard is back
            // where it was; a long title wraps instead of being cut.
            const before = window.activeFocusItem;
            verify(before !== null);
            const longTitle = "A notice from the service with a title far longer than the dialog is wide";
            const longer = sentences.concat(sentences, sentences).join(" ");
            verify(Harness.pushEvent(email, "show_popup", { title: longTitle, body: longer }) > 0);
            tryCompare(popup, "opened", true, 10000);
            tryVerify(() => body.activeFocus, 5000, "the text has the keyboard");
            Harness.waitForFrame(window.contentItem);
            const title = item(window, "serverPopupTitle");
            verify(!title.truncated && title.lineCount > 1, "the title wraps (" + title.lineCount + " lines)");
            compare(flick.contentY, 0);
            keyClick(Qt.Key_Down);
            const afterLine = flick.contentY;
            verify(afterLine > 0, "Down scrolls");
            keyClick(Qt.Key_PageDown);
            const step = flick.contentY - afterLine;
            verify(step > flick.height / 2 && step < flick.height,
                   "Page Down scrolls by most of a page (" + step + " of " + flick.height + ")");
            keyClick(Qt.Key_End);
            compare(flick.contentY, flick.contentHeight - flick.height);
            keyClick(Qt.Key_Home);
            compare(flick.contentY, 0);
            const scroll = item(window, "serverPopupScroll");
            verify(scroll.rightPadding > 0 && body.width <= scroll.width - scroll.rightPadding,
                   "the text ends before the scroll bar's room (" + body.width + " of " + scroll.width + ")");
            keyClick(Qt.Key_Escape);
            tryCompare(popup, "visible", false);
            tryVerify(() => window.activeFocusItem === before, 5000,
                      "the keyboard is back on " + before + ", not " + window.activeFocusItem);

            window.buyCreditOpen = true;
            verify(item(window, "buyCreditPage").visible);
            verify(Harness.pushEvent(email, "force_logout") > 0);
            tryCompare(App.session, "authenticated", false, 10000);
            verify(item(window, "loginPage").visible);
            verify(!item(window, "buyCreditPage").visible);
            compare(item(window, "passwordField", "loginPage").text, "");
            compare(item(window, "pages").currentIndex, 5);
        }
    }
}
