// harness: real-app
import QtQuick
import QtTest
import Zentaloop

PageStage {
    id: stage

    Component {
        id: pageComponent

        SmsPage {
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

        // Clicks an item of the page where it is drawn, once layouts have settled.
        function click(page, name) {
            Harness.waitForFrame(page);
            mouseClick(child(page, name));
        }

        function loadedPage() {
            const page = createTemporaryObject(pageComponent, stage);
            actionSpy.target = page;
            actionSpy.clear();
            const list = child(page, "smsList");
            tryCompare(list, "count", 2, 10000);
            tryCompare(App.sms, "loading", false, 10000);
            return page;
        }

        name: "SmsPage"
        when: windowShown

        function initTestCase() {
            email = Harness.createAccount("smspage", { balance: 20 });
            App.auth.login(email, "pw-smspage");
            tryCompare(App.session, "authenticated", true, 15000);
            // The address book takes contacts once someone is signed in.
            App.contacts.addContact("Alice Martin", ["+33612345678"], "");
        }

        function cleanup() {
            Theme.mode = "auto";
            Harness.setLanguage("en");
        }

        // The recipient and the message stay across a sign-out for the same account only.
        function test_fieldsStayForTheSameAccountOnly() {
            const page = loadedPage();
            child(page, "destField").text = "+33612345678";
            child(page, "bodyField").text = "for my eyes";
            const signInAs = account => {
                App.auth.logout();
                tryCompare(App.session, "authenticated", false);
                App.auth.login(account, "pw-" + account.split("-")[0]);
                tryCompare(App.session, "authenticated", true, 15000);
            };
            signInAs(email);
            compare(child(page, "destField").text, "+33612345678");
            compare(child(page, "bodyField").text, "for my eyes");
            signInAs(Harness.createAccount("smsnext"));
            compare(child(page, "destField").text, "");
            compare(child(page, "bodyField").text, "");
            signInAs(email);
            // Signing out wiped the address book.
            App.contacts.addContact("Alice Martin", ["+33612345678"], "");
        }

        function test_segments_data() {
            const gsm = n => "a".repeat(n);
            return [
                { tag: "empty", text: "", chars: 0, perSeg: 160, segments: 0, unicode: false },
                { tag: "160 gsm", text: gsm(160), chars: 160, perSeg: 160, segments: 1, unicode: false },
                { tag: "161 gsm", text: gsm(161), chars: 161, perSeg: 160, segments: 2, unicode: false },
                { tag: "320 gsm", text: gsm(320), chars: 320, perSeg: 160, segments: 2, unicode: false },
                { tag: "321 gsm", text: gsm(321), chars: 321, perSeg: 160, segments: 3, unicode: false },
                { tag: "70 unicode", text: "ê" + gsm(69), chars: 70, perSeg: 70, segments: 1, unicode: true },
                { tag: "71 unicode", text: "ê" + gsm(70), chars: 71, perSeg: 70, segments: 2, unicode: true },
                { tag: "é and Ç stay gsm", text: "éÇ", chars: 2, perSeg: 160, segments: 1, unicode: false },
                { tag: "ç is unicode", text: "ç", chars: 1, perSeg: 70, segments: 1, unicode: true },
                { tag: "emoji counts two", text: "ok 😀", chars: 5, perSeg: 70, segments: 1, unicode: true },
                { tag: "extension chars count one", text: "€^{}\\[~]|", chars: 9, perSeg: 160, segments: 1, unicode: false },
                { tag: "tab is unicode", text: "a\tb", chars: 3, perSeg: 70, segments: 1, unicode: true },
                { tag: "line breaks stay gsm", text: "a\r\nb", chars: 4, perSeg: 160, segments: 1, unicode: false },
                { tag: "backtick is unicode", text: "`", chars: 1, perSeg: 70, segments: 1, unicode: true }
            ];
        }

        function test_segments(data) {
            const page = createTemporaryObject(pageComponent, stage);
            const seg = page.smsSegments(data.text);
            compare(seg.chars, data.chars);
            compare(seg.perSeg, data.perSeg);
            compare(seg.segments, data.segments);
            compare(seg.unicode, data.unicode);
        }

        function test_counter_data() {
            return [
                { tag: "empty", text: "", label: "0 / 160 · 0 SMS", warn: false },
                { tag: "one gsm", text: "a".repeat(160), label: "160 / 160 · 1 SMS", warn: false },
                { tag: "two gsm", text: "a".repeat(161), label: "161 / 160 · 2 SMS", warn: true },
                { tag: "one unicode", text: "ê", label: "1 / 70 · 1 SMS  (Unicode)", warn: true }
            ];
        }

        function test_counter(data) {
            const page = createTemporaryObject(pageComponent, stage);
            child(page, "bodyField").text = data.text;
            const counter = child(page, "segmentCounter");
            compare(counter.text, data.label);
            compare(Qt.colorEqual(counter.color, data.warn ? Theme.accentOrangeText : Theme.textDim), true);
        }

        function test_initials_data() {
            return [
                { tag: "empty", name: "", initials: "?" },
                { tag: "blank", name: "   ", initials: "?" },
                { tag: "one word", name: "alice", initials: "A" },
                { tag: "three words", name: "  jean  paul martin ", initials: "JP" }
            ];
        }

        function test_initials(data) {
            const page = createTemporaryObject(pageComponent, stage);
            compare(page.initialsOf(data.name), data.initials);
        }

        function test_rowsFromTheService() {
            const page = loadedPage();
            const list = child(page, "smsList");
            const first = list.itemAtIndex(0);
            // A number of the address book shows the name, and the number below it.
            compare(child(first, "partyLine").text, "To Alice Martin");
            verify(child(first, "numberLine").visible);
            compare(child(first, "priceLabel").text, "0.090 EUR");
            verify(child(first, "priceDot").visible);
            const second = list.itemAtIndex(1);
            compare(child(second, "partyLine").text, "To +221771234567");
            verify(!child(second, "numberLine").visible);
            compare(child(second, "priceLabel").text, "0.140 EUR");
            // A screen reader hears the price and the date too.
            for (const row of [first, second]) {
                verify(row.Accessible.name.indexOf(child(row, "priceLabel").text) > 0, row.Accessible.name);
                verify(row.Accessible.name.endsWith(", " + row.date), row.Accessible.name);
            }
        }

        // A 900-character SMS shows its first three lines, so the list keeps room for others; the
        // rest comes on demand, by pointer (Show more / Show less) or by the row's Right and Left.
        function test_longMessageShowsTheRestOnDemand() {
            const text = "A long message, written to run over many lines of the list. ".repeat(15);
            Harness.forceReply({ login: email, script: "get_sms.php", times: 1, json: { get_sms: [
                { id: "1", destination: "+33612345678", contenu: text, status: "Delivered",
                  date: "2024-05-02 14:03:11", prix: "0.090" },
                { id: "2", destination: "+221771234567", contenu: "Short", status: "Pending",
                  date: "2024-05-03 09:41:52", prix: "0.140" }] } });
            const page = loadedPage();
            const row = child(page, "smsList").itemAtIndex(0);
            const body = child(row, "messageBody");
            const more = child(row, "moreLink");
            compare(body.text, text);
            verify(body.truncated);
            compare(body.lineCount, 3);
            verify(row.height < 150, "a row of three lines, not " + row.height + " px");
            verify(more.visible);
            compare(more.text, "Show more");
            verify(!child(child(page, "smsList").itemAtIndex(1), "moreLink").visible, "a short SMS has no link");

            const folded = row.height;
            const list = child(page, "smsList");
            mouseClick(more);
            tryVerify(() => !body.truncated, 2000, "the whole message shows");
            verify(row.height > folded);
            // The list keeps its smallest height on this page, which the whole message outgrows.
            verify(row.height > list.height, "a row of " + row.height + " px in a list of " + list.height);
            compare(more.text, "Show less");
            // The list follows the row as it grows past its bottom edge: Show less stays in view.
            const link = more.mapToItem(list, 0, 0, more.width, more.height);
            verify(link.y >= 0 && link.y + link.height <= list.height, "Show less in view at " + link.y);
            compare(actionSpy.count, 0);
            verify(!child(page, "actionsSheet").visible, "the link opens no sheet");
            mouseClick(more);
            tryVerify(() => body.truncated);

            row.forceActiveFocus();
            keyClick(Qt.Key_Right);
            verify(!body.truncated);
            keyClick(Qt.Key_Left);
            verify(body.truncated);
        }

        function test_contactHint() {
            const page = createTemporaryObject(pageComponent, stage);
            const hint = child(page, "contactHint");
            verify(!hint.visible);
            child(page, "destField").text = "0033 6 12 34 56 78";
            verify(hint.visible);
            compare(hint.text, "Matches contact: Alice Martin");
        }

        function test_rowSheet() {
            const page = loadedPage();
            const list = child(page, "smsList");
            const sheet = child(page, "actionsSheet");
            verify(!sheet._secondaryVisible);

            mouseClick(list.itemAtIndex(1));
            tryCompare(sheet, "opened", true);
            compare(sheet.contactName, "+221771234567");
            compare(sheet.contactPhone, "+221771234567");
            compare(sheet.contactInitials, "?");
            child(page, "destField").text = "typed before";
            child(page, "bodyField").text = "kept";
            mouseClick(child(sheet.contentItem, "smsAction"));
            tryCompare(sheet, "visible", false);
            compare(child(page, "destField").text, "+221771234567");
            compare(child(page, "bodyField").text, "kept");
            verify(child(page, "bodyField").activeFocus);
            compare(actionSpy.count, 0);

            mouseClick(list.itemAtIndex(0));
            tryCompare(sheet, "opened", true);
            compare(sheet.contactName, "Alice Martin");
            compare(sheet.contactInitials, "AM");
            mouseClick(child(sheet.contentItem, "databundleAction"));
            compare(actionSpy.count, 1);
            compare(actionSpy.signalArguments[0][0], "databundle");
            compare(actionSpy.signalArguments[0][1], "+33612345678");
        }

        function test_draftTakenOnceWhenShown() {
            const page = createTemporaryObject(pageComponent, stage);
            const dest = child(page, "destField");
            dest.text = "typed";
            page.visible = false;
            App.sms.draftDestination = "+237650001122";
            compare(dest.text, "typed");
            page.visible = true;
            compare(dest.text, "+237650001122");
            compare(App.sms.draftDestination, "");
            // Written while shown, it waits for the next showing.
            App.sms.draftDestination = "+447700900123";
            compare(dest.text, "+237650001122");
            page.visible = false;
            page.visible = true;
            compare(dest.text, "+447700900123");
            compare(App.sms.draftDestination, "");
        }

        // Given the focus, the page hands it to the destination, or to the message once a
        // destination is there. Tab moves on from the message instead of typing a tab into it,
        // and reaches every control and the list, whose rows Space or Return opens.
        function test_keyboard() {
            const page = loadedPage();
            page.forceActiveFocus();
            verify(child(page, "destField").activeFocus);
            for (const c of "+33612345678")
                keyClick(c);
            page.forceActiveFocus();
            verify(child(page, "bodyField").activeFocus);
            keyClick("h");
            keyClick("i");
            keyClick(Qt.Key_Tab);
            compare(child(page, "bodyField").text, "hi");
            verify(child(page, "sendButton").activeFocus);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(child(page, "bodyField").activeFocus);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(child(page, "destField").activeFocus);
            compare(chain.namesReached(test, page, 6).sort(),
                    ["bodyField", "destField", "refreshButton", "sendButton", "smsList"]);
            child(page, "smsList").forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryCompare(child(page, "actionsSheet"), "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(child(page, "actionsSheet"), "visible", false);
        }

        function test_returnInMessageNeverSends() {
            const page = loadedPage();
            const body = child(page, "bodyField");
            const sentBefore = Harness.serviceAccount(email).sms.length;
            child(page, "destField").text = "+33612345678";
            body.text = "Hello";
            body.forceActiveFocus();
            body.cursorPosition = body.length;
            keyClick(Qt.Key_Return);
            compare(body.text, "Hello\n");
            verify(!App.sms.sending);
            wait(300);
            compare(Harness.serviceAccount(email).sms.length, sentBefore);
        }

        function test_sendButton() {
            const page = createTemporaryObject(pageComponent, stage);
            const send = child(page, "sendButton");
            verify(!send.enabled);
            // Texts are not trimmed for the test: blanks alone count.
            child(page, "destField").text = "   ";
            verify(!send.enabled);
            child(page, "bodyField").text = "Hi";
            verify(send.enabled);
            child(page, "destField").text = "";
            verify(!send.enabled);
        }

        function test_sendEmptiesTheMessageOnly() {
            const page = loadedPage();
            const sentBefore = Harness.serviceAccount(email).sms.length;
            child(page, "destField").text = "+33612345678";
            child(page, "bodyField").text = "See you at 8";
            click(page, "sendButton");
            tryCompare(child(page, "bodyField"), "text", "", 10000);
            compare(child(page, "destField").text, "+33612345678");
            tryCompare(child(page, "smsList"), "count", 3, 10000);
            compare(Harness.serviceAccount(email).sms.length, sentBefore + 1);
            verify(!child(page, "errorLine").visible);
        }

        function test_failedSendKeepsBothFields() {
            const page = loadedPage();
            Harness.forceReply({ login: email, script: "sms.php", body: "KO", times: 1 });
            child(page, "destField").text = "+33612345678";
            child(page, "bodyField").text = "Again";
            click(page, "sendButton");
            const error = child(page, "errorLine");
            tryCompare(error, "visible", true, 10000);
            compare(error.text, "We couldn't send your SMS. Please check the recipient number and your Zentaloop balance, then try again.");
            compare(child(page, "bodyField").text, "Again");
            compare(child(page, "destField").text, "+33612345678");
        }

        // An SMS that went out with no reply may have been sent: the page says so in the user's
        // language and keeps the message for a send the user decides on. Each row has a number
        // of its own: the last one's is held.
        function test_unknownOutcome_data() {
            return [
                { tag: "en", language: "en", number: "+33620000001", text: "No reply came from the service, so your SMS may have been sent. Check the SMS list before sending it again." },
                { tag: "fr", language: "fr", number: "+33620000002", text: "Le service n’a pas répondu\u202f: votre SMS a peut-être été envoyé. Vérifiez la liste des SMS avant de le renvoyer." }
            ];
        }

        function test_unknownOutcome(data) {
            Harness.setLanguage(data.language);
            const page = createTemporaryObject(pageComponent, stage);
            tryCompare(App.sms, "loading", false, 10000);
            Harness.forceReply({ login: email, script: "sms.php", reset: true, times: 1 });
            child(page, "destField").text = data.number;
            child(page, "bodyField").text = "Did it go?";
            click(page, "sendButton");
            const error = child(page, "errorLine");
            tryCompare(error, "visible", true, 10000);
            compare(error.text, data.text);
            compare(child(page, "bodyField").text, "Did it go?");
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                Harness.waitForFrame(page);
                verify(Harness.screenshot(page, "unknown-outcome") !== "");
            }
        }

        // An error page, a portal's page or cut-off data is never shown. The SMS went out with
        // the request and the reply did not say how it went, so the page says it may have been
        // sent, in the window's language, and keeps the message.
        function test_serviceErrorPagesAreNotShown_data() {
            return [
                { tag: "500 page", number: "+33610000001", rule: { http500: true } },
                { tag: "502 page", number: "+33610000002", rule: { status: 502, body: "<html>\r\n<head><title>502 Bad Gateway"
                                          + "</title></head>\r\n<body><center><h1>502 Bad Gateway"
                                          + "</h1></center></body>\r\n</html>\r\n" } },
                { tag: "captive portal", number: "+33610000003", rule: { body: "<html><head><meta http-equiv=\"refresh\" "
                                                + "content=\"0;url=http://portal.test/\"></head>"
                                                + "<body>Sign in to the Wi-Fi</body></html>" } },
                { tag: "cut-off JSON", number: "+33610000004", rule: { malformed: true } }
            ];
        }

        function test_serviceErrorPagesAreNotShown(data) {
            const page = createTemporaryObject(pageComponent, stage);
            tryCompare(App.sms, "loading", false, 10000);
            const rule = Object.assign({ login: email, script: "sms.php", times: 1 }, data.rule);
            Harness.forceReply(rule);
            child(page, "destField").text = data.number;
            child(page, "bodyField").text = "Again";
            click(page, "sendButton");
            const error = child(page, "errorLine");
            tryCompare(error, "visible", true, 10000);
            compare(error.text, "The service's reply did not confirm your SMS, so it may have been sent. "
                                + "Check the SMS list before sending it again.");
            compare(child(page, "bodyField").text, "Again");
            Harness.setLanguage("fr");
            compare(error.text, "La réponse du service ne confirme pas votre SMS\u202f: il a peut-être été envoyé. "
                                + "Vérifiez la liste des SMS avant de le renvoyer.");
            if (data.tag === "502 page")
                verify(Harness.screenshot(page, "error-page-reply") !== "");
        }

        // After "The service's reply did not confirm your SMS…", Send stays and a second press
        // asks first: a question naming the earlier SMS, the keyboard on its safe answer, and
        // nothing sent until the user says Yes, then exactly one SMS.
        function test_secondSendAsksFirst() {
            const number = "+33630000001";
            const page = loadedPage();
            // Neither send is kept in the double's list, which the other tests count.
            Harness.forceReply({ login: email, script: "sms.php", times: 1, status: 502,
                                 body: "<html><body><h1>502 Bad Gateway</h1></body></html>" });
            child(page, "destField").text = number;
            child(page, "bodyField").text = "Did it go?";
            click(page, "sendButton");
            const error = child(page, "errorLine");
            tryVerify(() => error.text.startsWith("The service's reply did not confirm your SMS"), 10000);
            const sent = Harness.requestCount(email, "sms.php");
            Harness.forceReply({ login: email, script: "sms.php", times: 1, body: "OK" });
            const send = child(page, "sendButton");
            verify(send.enabled, "Send stays");

            const dialog = child(page, "heldDialog");
            const refuse = child(dialog.footer, "refuseButton");
            for (const answer of ["Escape", "refuse", "yes"]) {
                click(page, "sendButton");
                tryCompare(dialog, "opened", true, 10000);
                compare(Harness.requestCount(email, "sms.php"), sent, answer + ": nothing sent yet");
                verify(App.sms.heldQuestion.startsWith("The SMS you sent to " + number + " at "), App.sms.heldQuestion);
                tryVerify(() => refuse.activeFocus && refuse.visualFocus, 5000, "the safe answer has the keyboard, ringed");
                if (answer === "Escape") {
                    for (const mode of ["light", "dark"]) {
                        Theme.mode = mode;
                        Harness.waitForFrame(page);
                        verify(Harness.screenshot(page, "held-question") !== "");
                    }
                    Harness.setLanguage("fr");
                    verify(App.sms.heldQuestion.startsWith("Le SMS envoyé au " + number + " à "), App.sms.heldQuestion);
                    compare(dialog.title, "Envoyer à nouveau\u202f?");
                    Harness.waitForFrame(page);
                    verify(Harness.screenshot(page, "held-question") !== "");
                    Harness.setLanguage("en");
                    keyClick(Qt.Key_Escape);
                } else if (answer === "refuse") {
                    keyClick(Qt.Key_Space);
                } else {
                    mouseClick(child(dialog.footer, "yesButton"));
                }
                tryCompare(dialog, "visible", false);
                compare(App.sms.heldQuestion, "");
                if (answer !== "yes") {
                    wait(300);
                    compare(Harness.requestCount(email, "sms.php"), sent, answer + ": nothing sent");
                    compare(child(page, "bodyField").text, "Did it go?");
                }
            }
            tryCompare(child(page, "bodyField"), "text", "", 10000);
            compare(Harness.requestCount(email, "sms.php"), sent + 1, "Yes sends once");
            verify(!error.visible);
        }

        function test_screenshots() {
            const page = loadedPage();
            child(page, "destField").text = "+33612345678";
            child(page, "bodyField").text = "Bien reçu, à demain !";
            for (const mode of ["light", "dark"]) {
                for (const language of ["en", "fr"]) {
                    Theme.mode = mode;
                    Harness.waitForFrame(page);
                    Harness.setLanguage(language);
                    wait(300);
                    verify(Harness.screenshot(page, "page") !== "");
                }
            }
        }
    }
}
