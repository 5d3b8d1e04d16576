// harness: sip-rig
import QtQuick
import QtTest
import Zentaloop

// A settings file found damaged during a call is said once the call is over: the call's screen
// lies above everything, and the notice beneath it would take the call's keys meanwhile.
Item {
    id: stage

    Component {
        id: mainComponent

        Main {}
    }

    TestCase {
        function item(window, name) {
            const found = findChild(window, name);
            verify(found, name);
            return found;
        }

        name: "SettingsNotSavedCall"
        when: windowShown

        function test_saidAfterTheCall() {
            Harness.setStoredValue("onboarding/seenEmails", "_anon_");
            const window = createTemporaryObject(mainComponent, null);
            verify(window);
            window.requestActivate();
            tryVerify(() => window.active && window.layersBuilt, 5000, "the window is active and complete");
            const email = Harness.createAccount("notsavedcall", {});
            item(window, "onboardingRecord").markOnboardingSeen(email);
            App.auth.login(email, "pw-notsavedcall");
            tryCompare(App.auth, "state", 3 /* Registered */, 20000);
            App.call.placeCall("1001");
            tryVerify(() => App.call.currentCall !== null, 10000);
            tryCompare(App.call.currentCall, "state", 4 /* Confirmed */, 15000);
            const callScreen = item(window, "callOverlay");
            const hangUp = findChild(callScreen.contentItem, "hangupBtn");
            tryVerify(() => hangUp.activeFocus, 5000, "the call has the keyboard, not " + window.activeFocusItem);

            verify(Harness.damageSettingsFile());
            // The window's colour scheme is the first write to find it.
            Theme.mode = "dark";
            Theme.mode = "auto";
            tryVerify(() => App.settingsFile.damagedPath !== "", 5000, "the damage is found");
            const notice = item(window, "settingsNotSaved");
            wait(300);
            verify(!notice.visible, "the notice opened beneath the call's screen");
            verify(hangUp.activeFocus, "the call lost the keyboard to " + window.activeFocusItem);

            keyClick(Qt.Key_Space);
            tryVerify(() => App.call.currentCall === null, 10000);
            tryCompare(notice, "opened", true, 5000);
            // The page the call leaves takes the keyboard in the turns that follow.
            wait(300);
            compare(window.activeFocusItem.text, "OK", "the keyboard is on the notice");
            keyClick(Qt.Key_Return);
            tryCompare(notice, "visible", false);
        }

        function cleanup() {
            if (App.call.currentCall)
                App.call.currentCall.hangup();
            tryVerify(() => App.call.currentCall === null, 10000);
            if (App.session.authenticated)
                App.auth.logout();
            tryCompare(App.session, "authenticated", false);
        }
    }
}
