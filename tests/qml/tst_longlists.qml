// harness: real-app
import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// The long lists (calls, SMS, contacts) over the real view models: a person reaches the last
// row by dragging the scroll bar once, or with End from the keyboard, and a list that fits
// shows no bar.
PageStage {
    id: stage

    readonly property int longList: 240

    Component {
        id: historyComponent

        HistoryPage {
            anchors.fill: parent
        }
    }

    Component {
        id: smsComponent

        SmsPage {
            anchors.fill: parent
        }
    }

    Component {
        id: contactsComponent

        ContactsPage {
            anchors.fill: parent
        }
    }

    TestCase {
        function child(item, name) {
            const found = findChild(item, name);
            verify(found, name);
            return found;
        }

        function rows(count, make) {
            const made = [];
            for (let i = 0; i < count; ++i)
                made.push(make(i));
            return made;
        }

        // The list's current row lies wholly inside the list.
        function currentRowInView(list) {
            const row = list.currentItem;
            if (!row)
                return false;
            const top = row.mapToItem(list, 0, 0).y;
            return top >= -1 && top + row.height <= list.height + 1;
        }

        function mounted(data) {
            const component = { history: historyComponent, sms: smsComponent,
                                contacts: contactsComponent }[data.page];
            const page = createTemporaryObject(component, stage);
            const list = child(page, data.list);
            tryCompare(list, "count", data.rows, 15000);
            Harness.waitForFrame(list);
            return list;
        }

        name: "LongLists"
        when: windowShown

        // Long calls and SMS lists, a short top-up list; contacts are added once signed in,
        // since the address book takes no changes while signed out.
        function initTestCase() {
            const pad = n => String(n).padStart(4, "0");
            const email = Harness.createAccount("longlists", {
                sample: false,
                calls: rows(stage.longList, i => ({
                    id: 1000 + i, date_appel: "2026-05-15 10:00:00", numero_appele: "+3361200" + pad(i),
                    duree_appel: String(i), prix_appele: "0.02", pays_appele: "France", operator: "Orange" })),
                sms: rows(stage.longList, i => ({
                    id: String(5000 + i), destination: "+3361200" + pad(i), contenu: "Message " + i,
                    status: "Delivered", date: "2026-05-15 10:00:00", prix: "0.09" })),
                airtime: rows(2, i => ({
                    id: 8000 + i, date: "2026-05-15 10:00:00", number: "3361200" + pad(i),
                    montant: "5.00", status: "1", deliveryinfo: "Orange" }))
            });
            App.auth.login(email, "pw-longlists");
            tryCompare(App.session, "authenticated", true, 15000);
            App.contacts.resetAll();
            for (let i = 0; i < stage.longList; ++i)
                verify(App.contacts.addContact("Contact " + pad(i), ["+3361200" + pad(i)], ""));
        }

        function cleanup() {
            stage.height = 720;
            Theme.mode = "auto";
            Harness.setLanguage("en");
        }

        function test_dragToTheEnd_data() {
            return [
                { tag: "calls", page: "history", list: "callsList", rows: stage.longList },
                { tag: "sms", page: "sms", list: "smsList", rows: stage.longList },
                { tag: "contacts", page: "contacts", list: "contactsList", rows: stage.longList }
            ];
        }

        function test_dragToTheEnd(data) {
            const list = mounted(data);
            const bar = list.ScrollBar.vertical;
            verify(bar, "the list has a vertical scroll bar");
            verify(bar.visible);
            compare(list.atYBeginning, true);
            const handle = bar.contentItem;
            // However long the list, the handle stays big enough to take hold of.
            verify(handle.height >= 30, "handle " + handle.height + " px high");
            mousePress(handle, handle.width / 2, handle.height / 2);
            mouseMove(bar, bar.width / 2, bar.height / 2);
            mouseMove(bar, bar.width / 2, bar.height + 40);
            mouseRelease(bar, bar.width / 2, bar.height + 40);
            tryVerify(() => list.atYEnd, 5000, "the list is at its end");
            tryVerify(() => list.itemAtIndex(data.rows - 1) !== null, 5000, "the last row is drawn");
            const last = list.itemAtIndex(data.rows - 1);
            const bottom = last.mapToItem(list, 0, last.height).y;
            verify(bottom <= list.height + 1, "the last row ends inside the list (" + bottom + ")");
        }

        // Home and End go to the first and last row, Page Up and Page Down by the rows in view;
        // the row the keyboard is on is in view and has the keyboard.
        function test_keysMoveByPageAndToTheEnds_data() {
            return test_dragToTheEnd_data();
        }

        function test_keysMoveByPageAndToTheEnds(data) {
            const list = mounted(data);
            list.forceActiveFocus(Qt.TabFocusReason);
            compare(list.currentIndex, 0);
            const inView = () => list.currentItem.activeFocus && currentRowInView(list);
            keyClick(Qt.Key_End);
            compare(list.currentIndex, data.rows - 1);
            tryVerify(inView, 5000, "the last row is in view with the keyboard");
            keyClick(Qt.Key_PageUp);
            const page = data.rows - 1 - list.currentIndex;
            verify(page > 1, "Page Up moves by more than a row (" + page + ")");
            verify(page * list.currentItem.height <= list.height,
                   "and by no more rows than the list shows (" + page + ")");
            tryVerify(inView, 5000, "the row a page up is in view");
            keyClick(Qt.Key_Home);
            compare(list.currentIndex, 0);
            tryVerify(inView, 5000, "the first row is in view");
            keyClick(Qt.Key_PageDown);
            compare(list.currentIndex, page);
            keyClick(Qt.Key_PageUp);
            keyClick(Qt.Key_PageUp);
            compare(list.currentIndex, 0, "Page Up stops at the first row");
        }

        // A lower window keeps the row with the keyboard in sight; a list the wheel scrolled
        // while the keyboard was elsewhere stays put, and shows the row again once focused.
        function test_lowerWindowKeepsTheKeyboardRow_data() {
            return test_dragToTheEnd_data().map(row => Object.assign({ focused: true }, row)).concat([
                { tag: "contacts, scrolled away unfocused", page: "contacts", list: "contactsList",
                  rows: stage.longList, focused: false }
            ]);
        }

        function test_lowerWindowKeepsTheKeyboardRow(data) {
            const list = mounted(data);
            const inView = () => currentRowInView(list);
            list.forceActiveFocus(Qt.TabFocusReason);
            // Two pages down, the row ends at the list's bottom edge: any lower list would cut it.
            keyClick(Qt.Key_PageDown);
            keyClick(Qt.Key_PageDown);
            tryVerify(inView, 5000, "the row two pages down is in view");
            if (!data.focused) {
                stage.forceActiveFocus();
                verify(!list.activeFocus);
                // Scrolled back to the top, as the wheel would.
                list.contentY = list.originY;
            }
            const contentY = list.contentY;
            const height = list.height;
            stage.height = 480;
            tryVerify(() => list.height < height - 50, 5000,
                      "the list got lower (" + height + " to " + list.height + ")");
            if (data.focused) {
                tryVerify(inView, 5000, "the row with the keyboard is still in view");
                verify(list.currentItem.activeFocus);
            } else {
                compare(list.contentY, contentY, "the list did not jump");
                list.forceActiveFocus(Qt.TabFocusReason);
                tryVerify(inView, 5000, "the row is in view once the list has the keyboard");
            }
        }

        function test_listThatFitsHasNoBar() {
            const list = mounted({ page: "history", list: "airtimeList", rows: 2 });
            verify(list.ScrollBar.vertical);
            compare(list.ScrollBar.vertical.visible, false);
        }

        function test_screenshots_data() {
            return [
                { tag: "light", mode: "light", language: "en" },
                { tag: "dark, French", mode: "dark", language: "fr" }
            ];
        }

        function test_screenshots(data) {
            Theme.mode = data.mode;
            Harness.setLanguage(data.language);
            for (const page of ["history", "sms", "contacts"]) {
                const list = mounted({ page: page, list: { history: "callsList", sms: "smsList",
                                                           contacts: "contactsList" }[page],
                                       rows: stage.longList });
                list.positionViewAtIndex(60, ListView.Beginning);
                const bar = list.ScrollBar.vertical;
                mouseMove(bar.contentItem, bar.contentItem.width / 2, bar.contentItem.height / 2);
                Harness.waitForFrame(list);
                verify(Harness.screenshot(stage, page) !== "");
                mouseMove(stage, 1, 1);
            }
        }
    }
}
