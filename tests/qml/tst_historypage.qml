// harness: real-app
import QtQuick
import QtTest
import Zentaloop

PageStage {
    id: stage

    Component {
        id: pageComponent

        HistoryPage {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: actionSpy

        signalName: "actionRequested"
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        property string email

        function child(item, name) {
            const found = findChild(item, name);
            verify(found, name);
            return found;
        }

        function loadedPage() {
            const page = createTemporaryObject(pageComponent, stage);
            actionSpy.target = page;
            actionSpy.clear();
            tryCompare(child(page, "callsList"), "count", 3, 10000);
            tryCompare(child(page, "airtimeList"), "count", 3, 10000);
            // The lists are filled by the shared view model, which may still hold an earlier
            // test's rows: the page is loaded once no reply is on its way.
            tryCompare(child(page, "callsList"), "loading", false, 10000);
            tryCompare(child(page, "airtimeList"), "loading", false, 10000);
            // Rows exist once the lists have been laid out.
            tryVerify(() => child(page, "callsList").itemAtIndex(2) !== null);
            return page;
        }

        function dayText(date) {
            const pad = n => (n < 10 ? "0" : "") + n;
            return date.getFullYear() + "-" + pad(date.getMonth() + 1) + "-" + pad(date.getDate());
        }

        name: "HistoryPage"
        when: windowShown

        function initTestCase() {
            email = Harness.createAccount("historypage");
            App.auth.login(email, "pw-historypage");
            tryCompare(App.session, "authenticated", true, 15000);
            // The address book takes contacts once someone is signed in.
            App.contacts.addContact("Bob Stone", ["+447700900123"], "");
        }

        function cleanup() {
            Theme.mode = "auto";
            Harness.setLanguage("en");
        }

        // The test runs west of UTC (TZ set by its ctest entry): a date read as UTC would
        // show the day before there.
        function test_formatWhen_data() {
            const now = new Date();
            const today = dayText(now);
            const yesterday = dayText(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
            return [
                { tag: "date and time", raw: "2026-05-15 16:16:30", shown: "May 15 · 16:16" },
                { tag: "date alone is local midnight", raw: "2026-05-15", shown: "May 15 · 00:00" },
                { tag: "explicit offset", raw: "2026-05-15T23:30:00Z", shown: "May 15 · 16:30" },
                { tag: "other year", raw: "2019-01-03 07:05:00", shown: "Jan 3 · 07:05" },
                { tag: "today", raw: today + " 09:05:00", shown: "Today 09:05" },
                { tag: "yesterday", raw: yesterday + " 23:59:59", shown: "Yesterday 23:59" },
                { tag: "short", raw: "2026-05", shown: "2026-05" },
                { tag: "empty", raw: "", shown: "" },
                { tag: "not a date", raw: "sometime last week", shown: "sometime last week" },
                { tag: "impossible day", raw: "2026-02-30 10:00:00", shown: "2026-02-30 10:00:00" },
                // In the window's language, whatever the system's.
                { tag: "French month", raw: "2026-05-15 16:16:30", shown: "mai 15 · 16:16",
                  language: "fr" },
                { tag: "French abbreviation", raw: "2019-01-03 07:05:00", shown: "janv. 3 · 07:05",
                  language: "fr" },
                { tag: "French today", raw: today + " 09:05:00", shown: "Aujourd’hui 09:05",
                  language: "fr" },
                { tag: "French yesterday", raw: yesterday + " 23:59:59", shown: "Hier 23:59",
                  language: "fr" }
            ];
        }

        function test_formatWhen(data) {
            verify(new Date(2026, 4, 15).getTimezoneOffset() > 0, "runs west of UTC");
            Harness.setLanguage(data.language || "en");
            const page = createTemporaryObject(pageComponent, stage);
            compare(child(page, "callsList").formatWhen(data.raw), data.shown);
        }

        // A row shown before a switch of language reads its date in the new language.
        function test_rowDatesFollowTheLanguage() {
            const page = loadedPage();
            const list = child(page, "callsList");
            let row = -1;
            for (let i = 0; i < list.count && row < 0; ++i) {
                if (/^[A-Z][a-z]{2} \d/.test(child(list.itemAtIndex(i), "whenLabel").text))
                    row = i;
            }
            verify(row >= 0, "a row dated before yesterday");
            const label = child(list.itemAtIndex(row), "whenLabel");
            const english = label.text;
            Harness.setLanguage("fr");
            verify(label.text !== english, label.text);
            compare(label.text.split(" · ")[1], english.split(" · ")[1]);
        }

        function test_statusLabel_data() {
            return [
                { tag: "missed call", list: "callsList", missed: true, duration: "", label: "Missed" },
                { tag: "answered", list: "callsList", missed: false, duration: "90", label: "90s" },
                { tag: "fraction", list: "callsList", missed: false, duration: "12.7", label: "12s" },
                { tag: "no leading digits", list: "callsList", missed: false, duration: "abc", label: "" },
                { tag: "failed top-up", list: "airtimeList", missed: true, duration: "", label: "Failed" },
                { tag: "delivered top-up", list: "airtimeList", missed: false, duration: "", label: "Delivered" }
            ];
        }

        function test_statusLabel(data) {
            const page = createTemporaryObject(pageComponent, stage);
            compare(child(page, data.list).statusLabel(data.missed, data.duration), data.label);
        }

        function test_detailsLineEscapesServiceText() {
            const page = createTemporaryObject(pageComponent, stage);
            const calls = child(page, "callsList");
            const airtime = child(page, "airtimeList");
            const details = airtime.detailsText("<b>France</b>", "A & \"B\"", "<img src='http://example.invalid/x.png'>", "0.50");
            verify(details.indexOf("<img") < 0);
            verify(details.indexOf("<b>") < 0);
            verify(details.indexOf("&lt;b&gt;France&lt;/b&gt;") >= 0);
            verify(details.indexOf("A &amp; &quot;B&quot;") >= 0);
            verify(details.indexOf("&lt;img src='http://example.invalid/x.png'&gt;") >= 0);
            verify(details.indexOf("0.50 EUR") >= 0);
            // Delivery details only ever show for top-ups, and a price or details of "0" never.
            compare(calls.detailsText("", "", "ref 1", "0"), "");
            compare(airtime.detailsText("", "", "0", ""), "");
        }

        function test_rowWithMarkupFromTheService() {
            const page = loadedPage();
            Harness.forceReply({ login: email, script: "get_calls.php", times: 1, json: { calls: [{
                date_appel: "2026-05-15 10:00:00", numero_appele: "+33612345678", duree_appel: "5",
                pays_appele: "<b>Fr</b>ance with a name long enough to be cut at the end of the line",
                operator: "<img src='http://example.invalid/x.png'>", prix_appele: "1" }] } });
            child(page, "refreshButton").clicked();
            const list = child(page, "callsList");
            tryCompare(list, "count", 1, 10000);
            tryVerify(() => list.itemAtIndex(0) !== null);
            const line = child(list.itemAtIndex(0), "detailsLine");
            compare(line.textFormat, Text.StyledText);
            verify(line.text.indexOf("<img") < 0);
            verify(!line.truncated, "the styled line is shown whole");
            verify(line.lineCount > 1, "the styled line wraps");
            child(page, "refreshButton").clicked();
            tryCompare(list, "count", 3, 10000);
        }

        function test_rows() {
            const page = loadedPage();
            const calls = child(page, "callsList");
            const alice = calls.itemAtIndex(0);
            compare(child(alice, "nameLine").text, "Alice");
            compare(child(alice, "numberLine").text, "0033612345678");
            verify(child(alice, "numberLine").visible);
            compare(child(alice, "statusPill").visible, true);
            compare(child(alice, "statusIcon").name, "phone");
            compare(child(alice, "detailsLine").text.indexOf("France") >= 0, true);
            // The service's dates are local times, shown as they were given (the test runs west
            // of UTC, where a date read as UTC would show seven or eight hours earlier).
            compare(child(alice, "whenLabel").text, "May 2 · 18:20", "the date of a call");

            const missed = calls.itemAtIndex(1);
            compare(child(missed, "nameLine").text, "00221771234567");
            verify(!child(missed, "numberLine").visible);
            compare(child(missed, "statusIcon").name, "phone-off");
            compare(missed.statusText, "Missed");
            // A price of "0" is left out.
            verify(child(missed, "detailsLine").text.indexOf(" EUR") < 0);

            const bob = calls.itemAtIndex(2);
            compare(child(bob, "nameLine").text, "Bob Stone");
            compare(bob.statusText, "64s");
            verify(child(bob, "detailsLine").text.indexOf("0.02 EUR") >= 0);

            const airtime = child(page, "airtimeList");
            child(page, "historyTabs").currentIndex = 1;
            tryVerify(() => airtime.itemAtIndex(2) !== null);
            compare(airtime.itemAtIndex(0).statusText, "Delivered");
            compare(child(airtime.itemAtIndex(0), "whenLabel").text, "Apr 28 · 10:00", "the date of a top-up");
            compare(child(airtime.itemAtIndex(0), "statusIcon").name, "check");
            const delivered = child(airtime.itemAtIndex(0), "detailsLine").text;
            verify(delivered.indexOf(">Orange France<") >= 0 && delivered.indexOf(">TX-558210<") >= 0, delivered);
            compare(airtime.itemAtIndex(1).statusText, "Failed");
            compare(child(airtime.itemAtIndex(1), "statusIcon").name, "x");

            // A screen reader hears all a row shows: the number beside a name, what it was,
            // what it cost and when.
            const named = [
                { row: alice, parts: ["Alice", "0033612345678", "France", "May 2 · 18:20"] },
                { row: bob, parts: ["Bob Stone", "64s", "0.02 EUR"] },
                { row: airtime.itemAtIndex(0), parts: ["Delivered", "Orange France", "TX-558210", "Apr 28 · 10:00"] }
            ];
            for (const entry of named) {
                for (const part of entry.parts)
                    verify(entry.row.Accessible.name.indexOf(part) >= 0, entry.row.Accessible.name + " lacks " + part);
                verify(entry.row.Accessible.name.indexOf("<") < 0, "plain text");
            }
            compare(child(page, "historyTabs").Accessible.name, "History type");
        }

        // A row shown before its contact is known (the address book is read after the window
        // shows, or the contact is added later) takes the contact's name once it is.
        function test_namesFollowTheAddressBook() {
            const page = loadedPage();
            const missed = child(page, "callsList").itemAtIndex(1);
            compare(child(missed, "nameLine").text, "00221771234567");
            verify(App.contacts.addContact("Awa Diop", ["+221 77 123 45 67"], ""));
            try {
                tryCompare(child(missed, "nameLine"), "text", "Awa Diop");
                verify(child(missed, "numberLine").visible);
            } finally {
                App.contacts.filterText = "Awa";
                verify(App.contacts.removeContact(0));
                App.contacts.filterText = "";
            }
            tryCompare(child(missed, "nameLine"), "text", "00221771234567");
        }

        function test_sheetReEmitsEveryAction_data() {
            return [
                { tag: "call", tile: "callAction", action: "call" },
                { tag: "sms", tile: "smsAction", action: "sms" },
                { tag: "airtime", tile: "airtimeAction", action: "airtime" },
                { tag: "data", tile: "databundleAction", action: "databundle" }
            ];
        }

        function test_sheetReEmitsEveryAction(data) {
            const page = loadedPage();
            const sheet = child(page, "actionsSheet");
            // As once registered (the harness's account is not).
            sheet.callUnavailableReason = "";
            verify(!sheet._secondaryVisible);
            mouseClick(child(page, "callsList").itemAtIndex(1));
            tryCompare(sheet, "opened", true);
            compare(sheet.contactName, "00221771234567");
            compare(sheet.contactInitials, "?");
            mouseClick(child(sheet.contentItem, data.tile));
            compare(actionSpy.count, 1);
            compare(actionSpy.signalArguments[0][0], data.action);
            compare(actionSpy.signalArguments[0][1], "00221771234567");
            tryCompare(sheet, "visible", false);
        }

        // Tab reaches the refresh button, the tabs and the list; in the list the arrow keys move
        // along the rows, and Space or Return opens the sheet of the row with the focus, whose
        // actions Tab and Return reach in turn.
        function test_rowsByKeyboard() {
            const page = loadedPage();
            page.forceActiveFocus();
            compare(chain.namesReached(test, page, 4).sort(), ["callsList", "historyTabs", "refreshButton"]);
            const list = child(page, "callsList");
            list.forceActiveFocus();
            verify(list.itemAtIndex(0).activeFocus);
            verify(findChild(list.itemAtIndex(0), "focusMark").visible);
            keyClick(Qt.Key_Down);
            verify(list.itemAtIndex(1).activeFocus);
            compare(list.itemAtIndex(1).Accessible.name.indexOf("00221771234567"), 0);
            keyClick(Qt.Key_Return);
            const sheet = child(page, "actionsSheet");
            tryCompare(sheet, "opened", true);
            compare(sheet.contactPhone, "00221771234567");
            for (const stop of chain.walk(test, page, 6, false))
                verify(chain.inside(sheet.contentItem, stop), "Tab left the sheet for " + stop);
            child(sheet.contentItem, "smsAction").forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(actionSpy.count, 1);
            compare(actionSpy.signalArguments[0][0], "sms");
            tryCompare(sheet, "visible", false);
        }

        // A reload that fills the list anew keeps the keyboard in the list.
        function test_reloadKeepsTheFocusInTheList() {
            const page = loadedPage();
            const list = child(page, "callsList");
            list.forceActiveFocus();
            keyClick(Qt.Key_Down);
            verify(list.itemAtIndex(1).activeFocus);
            App.history.loadCalls();
            tryCompare(list, "loading", true);
            tryCompare(list, "loading", false, 10000);
            tryVerify(() => list.itemAtIndex(2) !== null);
            verify(chain.inside(list, list.Window.activeFocusItem), "the focus left the list for "
                   + list.Window.activeFocusItem);
        }

        function test_sheetNamesTheContact() {
            const page = loadedPage();
            const sheet = child(page, "actionsSheet");
            mouseClick(child(page, "callsList").itemAtIndex(2));
            tryCompare(sheet, "opened", true);
            compare(sheet.contactName, "Bob Stone");
            compare(sheet.contactPhone, "+447700900123");
            compare(sheet.contactInitials, "BS");
            sheet.close();
        }

        function test_failedLoadKeepsRows() {
            const page = loadedPage();
            Harness.forceReply({ login: email, script: "get_calls.php", times: 1, http500: true });
            child(page, "refreshButton").clicked();
            const error = child(page, "errorLine");
            tryCompare(error, "visible", true, 10000);
            verify(error.text !== "");
            // Said as it shows, wherever the keyboard is.
            const read = Harness.accessible(error);
            compare(read.role, Accessible.AlertMessage);
            compare(read.name, error.text);
            compare(child(page, "callsList").count, 3);
            for (const look of [["light", "en"], ["dark", "fr"]]) {
                Theme.mode = look[0];
                Harness.setLanguage(look[1]);
                verify(Harness.screenshot(page, "load-failed") !== "");
            }
            // The next load clears the line.
            page.visible = false;
            page.visible = true;
            tryCompare(error, "visible", false, 10000);
        }

        // A session's lists are fetched once, when the page first shows, however often it
        // shows again or is made anew; the refresh button fetches them again.
        function test_fetchedOnceASession() {
            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            App.auth.login(email, "pw-historypage");
            tryCompare(App.session, "authenticated", true, 15000);
            // The address book went with the sign-out; the other tests name a row from it.
            App.contacts.addContact("Bob Stone", ["+447700900123"], "");
            const fetched = () => [Harness.requestCount(email, "get_calls.php"),
                                   Harness.requestCount(email, "get_airtime.php")];
            const before = fetched();
            const since = () => fetched().map((n, i) => n - before[i]);
            const page = createTemporaryObject(pageComponent, stage, { visible: false });
            compare(since(), [0, 0], "a hidden page fetches nothing");
            page.visible = true;
            tryCompare(App.history, "loadingCalls", false, 10000);
            tryCompare(App.history, "loadingAirtime", false, 10000);
            page.visible = false;
            page.visible = true;
            createTemporaryObject(pageComponent, stage);
            verify(!App.history.loadingCalls && !App.history.loadingAirtime);
            compare(since(), [1, 1]);
            child(page, "refreshButton").clicked();
            tryCompare(App.history, "loadingCalls", false, 10000);
            tryCompare(App.history, "loadingAirtime", false, 10000);
            compare(since(), [2, 2]);
        }

        function test_signedOutRequestsNothing() {
            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            // A load that started would be loading at once.
            const page = createTemporaryObject(pageComponent, stage);
            verify(!App.history.loadingCalls && !App.history.loadingAirtime);
            page.visible = false;
            page.visible = true;
            verify(!App.history.loadingCalls && !App.history.loadingAirtime);
            child(page, "refreshButton").clicked();
            verify(!App.history.loadingCalls && !App.history.loadingAirtime);
            const empty = child(child(page, "callsList"), "emptyState");
            verify(empty.visible);
            // The empty list is no Tab stop, in either tab.
            for (const tab of [0, 1]) {
                child(page, "historyTabs").currentIndex = tab;
                page.forceActiveFocus();
                const seen = chain.namesReached(test, page, 4);
                verify(seen.indexOf("callsList") < 0 && seen.indexOf("airtimeList") < 0, seen);
                verify(seen.indexOf("refreshButton") >= 0, seen);
            }
            child(page, "historyTabs").currentIndex = 0;
            // Centred on the list, not on its empty content.
            const centre = empty.mapToItem(child(page, "callsList"), empty.width / 2, empty.height / 2);
            fuzzyCompare(centre.y, child(page, "callsList").height / 2, 1);
            verify(Harness.screenshot(page, "signed-out") !== "");
            App.auth.login(email, "pw-historypage");
            tryCompare(App.session, "authenticated", true, 15000);
        }

        function test_screenshots() {
            const page = loadedPage();
            const tabs = child(page, "historyTabs");
            for (const mode of ["light", "dark"]) {
                for (const language of ["en", "fr"]) {
                    Theme.mode = mode;
                    Harness.waitForFrame(page);
                    Harness.setLanguage(language);
                    tabs.currentIndex = 0;
                    wait(300);
                    verify(Harness.screenshot(page, "calls") !== "");
                    tabs.currentIndex = 1;
                    wait(300);
                    verify(Harness.screenshot(page, "recharges") !== "");
                }
            }
        }
    }
}
