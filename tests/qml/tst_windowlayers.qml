// harness: real-app
import QtQuick
import QtTest
import Zentaloop

// The window's start: its first frame waits only for the layer and tab it shows; every other
// layer and tab is built right after that frame, with the requests and state its creation has
// always given; the contacts page's file picker loads its libraries when first opened.
Item {
    id: stage

    readonly property var everyPart: ["dialerPage", "historyPage", "smsPage", "airtimePage",
                                      "contactsPage", "settingsPage", "onboardingPage",
                                      "loginPage", "registerPage", "buyCreditPage", "callBody"]

    Component {
        id: mainComponent

        Main {}
    }

    TestCase {
        property string email: ""

        function createWindow(stored) {
            Harness.removeStoredValue("onboarding/seenEmails");
            Harness.removeStoredValue("ui/lastPageIndex");
            for (const key in stored)
                Harness.setStoredValue(key, stored[key]);
            const window = createTemporaryObject(mainComponent, null);
            verify(window);
            return window;
        }

        function built(window, name) {
            return findChild(window.contentItem, name) !== null;
        }

        function completed(window) {
            Harness.waitForFrame(window.contentItem);
            tryVerify(() => window.layersBuilt, 5000, "the hidden parts are built");
        }

        function signIn(tag) {
            email = Harness.createAccount(tag, { balance: 3 });
            App.auth.login(email, "pw-" + tag);
            tryCompare(App.session, "authenticated", true, 15000);
        }

        function cleanup() {
            if (App.session.authenticated)
                App.auth.logout();
            tryCompare(App.session, "authenticated", false);
        }

        name: "WindowLayers"
        when: windowShown

        function test_firstFrameWaitsOnlyForWhatItShows_data() {
            return [
                { tag: "first launch", seen: "", signedIn: false, shown: ["onboardingPage"] },
                { tag: "introduction seen", seen: "_anon_", signedIn: false, shown: ["loginPage"] },
                { tag: "session resumed", seen: "", signedIn: true, tab: 4,
                  shown: ["contactsPage", "onboardingPage"] }
            ];
        }

        // Before its first frame the window holds what that frame shows and nothing else; once
        // the frame is out, every layer and tab exists.
        function test_firstFrameWaitsOnlyForWhatItShows(data) {
            if (data.signedIn)
                signIn("layers");
            const stored = { "onboarding/seenEmails": data.signedIn ? "" : data.seen };
            if (data.tab !== undefined)
                stored["ui/lastPageIndex"] = data.tab;
            const window = createWindow(stored);
            for (const name of stage.everyPart) {
                const shown = data.shown.indexOf(name) >= 0;
                compare(built(window, name), shown, name + (shown ? " built at once" : " left for later"));
            }
            completed(window);
            for (const name of stage.everyPart)
                verify(built(window, name), name + " built");
            for (const name of data.shown)
                verify(findChild(window.contentItem, name).visible, name + " shown");
        }

        // The introduction, built hidden after the first frame, takes the keyboard at its
        // creation; the sign-in page the window shows keeps it.
        function test_hiddenPartsTakeNoKeyboard() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_" });
            const field = findChild(window.contentItem, "emailField");
            verify(field);
            field.forceActiveFocus();
            completed(window);
            verify(built(window, "onboardingPage"));
            verify(field.activeFocus, "the e-mail field keeps the keyboard");
        }

        // With a session resumed at start, the tabs ask for what they always asked for when
        // created, whichever tab is current; the history waits until its page shows.
        function test_creationTimeRequests() {
            signIn("requests");
            const before = Harness.requestedScripts(email).length;
            const window = createWindow({ "onboarding/seenEmails": email, "ui/lastPageIndex": 0 });
            completed(window);
            const expected = ["get_callerid.php", "get_sms.php"];
            tryVerify(() => Harness.requestedScripts(email).length - before >= expected.length,
                      10000, "the tabs' requests went out");
            compare(Harness.requestedScripts(email).slice(before).sort(), expected);
        }

        // Every dialog, sheet and question hides the window beneath it from a screen
        // reader (the layers turn transparent) while a picture of them stays in sight under the
        // dim; once it closes the window is back as it was.
        function test_dialogsHideTheWindowBeneath_data() {
            return [
                { tag: "password reset", page: "loginPage", dialog: "resetDialog", signedIn: false },
                { tag: "contact form", page: "contactsPage", tab: 4, dialog: "formDialog", signedIn: true },
                { tag: "row sheet", page: "contactsPage", tab: 4, dialog: "actionsPopup", signedIn: true },
                { tag: "question", page: "settingsPage", tab: 5, dialog: "confirmDelete", signedIn: true }
            ];
        }

        function test_dialogsHideTheWindowBeneath(data) {
            if (data.signedIn)
                signIn("beneath");
            const window = createWindow({ "onboarding/seenEmails": data.signedIn ? email : "_anon_",
                                          "ui/lastPageIndex": data.tab || 0 });
            completed(window);
            const layers = findChild(window.contentItem, "layers");
            const picture = findChild(window.contentItem, "coveredPicture");
            const page = findChild(window.contentItem, data.page);
            tryVerify(() => page.visible, 5000, data.page + " shows");
            compare(layers.opacity, 1);
            verify(!picture.visible);
            const dialog = findChild(page, data.dialog);
            dialog.open();
            tryVerify(() => layers.underDialog, 5000, "the window lies beneath the dialog");
            compare(layers.opacity, 0);
            verify(picture.visible);
            compare(picture.sourceItem, layers);
            Harness.screenshot(window, data.dialog);
            dialog.close();
            tryVerify(() => !layers.underDialog, 5000, "the window is back");
            compare(layers.opacity, 1);
            verify(!picture.visible);
        }

        // A list that pops up on a page (a combo box's) covers nothing.
        function test_popupListCoversNothing() {
            signIn("popup-list");
            const window = createWindow({ "onboarding/seenEmails": email, "ui/lastPageIndex": 5 });
            completed(window);
            const box = findChild(window.contentItem, "languageBox");
            tryVerify(() => box.visible, 5000);
            box.popup.open();
            tryCompare(box.popup, "opened", true);
            verify(!findChild(window.contentItem, "layers").underDialog);
            box.popup.close();
        }

        function test_filePickerLibrariesLoadWhenFirstOpened() {
            const window = createWindow({ "onboarding/seenEmails": "_anon_" });
            completed(window);
            const page = findChild(window.contentItem, "contactsPage");
            verify(page);
            // The desktop's dialog comes through Qt Quick Dialogs; the window's own picker lists
            // folders with Qt's folder model.
            const library = App.filePicker.desktopDialog ? "libQt6QuickDialogs2" : "libQt6LabsFolderListModel";
            verify(!Harness.libraryLoaded(library), "not loaded with the window");
            page.openImportPicker();
            verify(Harness.libraryLoaded(library), "loaded for the picker");
            const picker = findChild(page, "importPicker");
            verify(picker);
            verify(picker.visible);
            compare(picker.title, "Import contacts from vCard");
            // Like every dialog, it hides the window beneath it from a screen reader.
            if (!App.filePicker.desktopDialog) {
                const layers = findChild(window.contentItem, "layers");
                tryVerify(() => layers.underDialog, 5000, "the window lies beneath the picker");
                compare(layers.opacity, 0);
                verify(findChild(window.contentItem, "coveredPicture").visible);
                Harness.screenshot(window, "importPicker");
            }
            picker.close();
        }
    }
}
