// harness: real-app
import QtQuick
import QtTest
import Zentaloop

// A settings file that no longer reads as settings is said in the window, over whatever page it
// shows, once: found by the first write (here a sign-in's), or known as the window starts. The
// window itself writes nothing over it.
Item {
    id: stage

    Component {
        id: mainComponent

        Main {}
    }

    TestCase {
        function createWindow() {
            const window = createTemporaryObject(mainComponent, null);
            verify(window);
            tryVerify(() => window.layersBuilt, 5000, "the window is complete");
            return window;
        }

        function notice(window) {
            const found = findChild(window, "settingsNotSaved");
            verify(found, "settingsNotSaved");
            return found;
        }

        // Said inside the dialog that holds the keyboard, as an alert naming the file.
        function saidWithItsFile(window) {
            const dialog = notice(window);
            tryVerify(() => dialog.opened, 5000, "the notice opens");
            // A page that takes the keyboard as it shows does so in the turns that follow.
            wait(300);
            const reason = findChild(dialog.contentItem, "settingsNotSavedReason");
            verify(reason && reason.visible, "its text shows");
            verify(reason.text.indexOf("nothing you change is saved") >= 0, reason.text);
            verify(reason.text.endsWith(App.settingsFile.damagedPath), reason.text);
            compare(Harness.accessible(reason).role, Accessible.AlertMessage);
            compare(window.activeFocusItem.text, "OK", "the keyboard is on the notice");
            verify(Harness.screenshot(window, "settings-not-saved") !== "");
            return dialog;
        }

        name: "SettingsNotSaved"
        when: windowShown

        function test_saidOnceWhereTheWindowIs() {
            Harness.removeStoredValue("onboarding/seenEmails");
            compare(App.settingsFile.damagedPath, "");
            verify(Harness.damageSettingsFile());
            const damage = Harness.settingsFileContent();
            const window = createWindow();
            compare(notice(window).opened, false, "nothing is said before anything is written");
            verify(Harness.settingsFileContent() === damage, "the window's start wrote over it");

            const email = Harness.createAccount("notsaved", {});
            App.auth.login(email, "pw-notsaved");
            tryCompare(App.session, "authenticated", true, 15000);
            verify(App.settingsFile.damagedPath !== "");
            const dialog = saidWithItsFile(window);
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "opened", false);

            // Once: the writes that follow (the sign-out's) say nothing more, nor write.
            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            wait(200);
            compare(dialog.opened, false);
            verify(Harness.settingsFileContent() === damage, "the file was written over");
            // Nor do the window's own values (its colour scheme).
            Theme.mode = "dark";
            Theme.mode = "auto";
            verify(Harness.settingsFileContent() === damage, "the colour scheme was written over it");

            // A window that starts once the damage is known says it at once.
            const next = createWindow();
            const again = saidWithItsFile(next);
            verify(Harness.settingsFileContent() === damage, "the file was written over");

            // In French, dark: the same notice, its text whole.
            Harness.setLanguage("fr");
            Theme.mode = "dark";
            const reason = findChild(again.contentItem, "settingsNotSavedReason");
            verify(reason.text.indexOf("rien de ce que vous changez") >= 0, reason.text);
            verify(reason.text.endsWith(App.settingsFile.damagedPath), reason.text);
            compare(Harness.layoutFaults(again.contentItem), []);
            verify(Harness.screenshot(next, "settings-not-saved") !== "");
        }

        function cleanup() {
            Harness.setLanguage("en");
            Theme.mode = "auto";
        }
    }
}
