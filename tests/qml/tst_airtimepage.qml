// harness: real-app
import QtQuick
import QtTest
import Zentaloop

PageStage {
    id: stage

    Component {
        id: pageComponent

        AirtimePage {
            anchors.fill: parent
        }
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        property string email
        readonly property string ivoryCoast: "+225 07 12 34 56 78"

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

        function newPage() {
            const page = createTemporaryObject(pageComponent, stage);
            compare(page.phase, 0);
            return page;
        }

        // The offers the service lists for the number, with descriptions in its "X = Y" form.
        function forceListing(amounts, descriptions) {
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, json: {
                status: "ok", topups_list: amounts, descr_topups_list: descriptions } });
        }

        function lookUp(page, number) {
            child(page, "phoneField").text = number;
            click(page, "lookUpButton");
            tryCompare(App.airtime, "inFlight", false, 10000);
            // The offers are clicked where they are drawn.
            Harness.waitForFrame(page);
        }

        // A purchase whose outcome is unknown holds its number for the account: the tests that
        // leave one give it a number of its own.
        function toConfirmation(page, number) {
            lookUp(page, number || ivoryCoast);
            compare(page.phase, 1);
            if (page.kind === 0 /* Airtime */)
                click(page, "amountTile0");
            else
                click(page, "planRow0");
            tryCompare(page, "phase", 3, 10000);
        }

        name: "AirtimePage"
        when: windowShown

        function initTestCase() {
            email = Harness.createAccount("airtimepage", { balance: 500, currency: "EUR" });
            App.auth.login(email, "pw-airtimepage");
            tryCompare(App.session, "authenticated", true, 15000);
        }

        function cleanup() {
            stage.width = stage.height = 720;
            Theme.mode = "auto";
            Harness.setLanguage("en");
            App.airtime.setKind(0);
            App.airtime.reset();
        }

        // The number stays across a sign-out for the same account only.
        function test_numberStaysForTheSameAccountOnly() {
            const page = newPage();
            child(page, "phoneField").text = ivoryCoast;
            const signInAs = account => {
                App.auth.logout();
                tryCompare(App.session, "authenticated", false);
                App.auth.login(account, "pw-" + account.split("-")[0]);
                tryCompare(App.session, "authenticated", true, 15000);
            };
            signInAs(email);
            compare(child(page, "phoneField").text, ivoryCoast);
            signInAs(Harness.createAccount("airtimenext"));
            compare(child(page, "phoneField").text, "");
            signInAs(email);
        }

        function test_lookUpNeedsSixCharacters_data() {
            return [
                { tag: "five", text: "12345", enabled: false },
                { tag: "six", text: "123456", enabled: true },
                { tag: "plus and blanks count", text: "+33 6 ", enabled: true },
                { tag: "six blanks", text: "      ", enabled: true }
            ];
        }

        function test_lookUpNeedsSixCharacters(data) {
            const page = newPage();
            child(page, "phoneField").text = data.text;
            compare(child(page, "lookUpButton").enabled, data.enabled);
            if (data.text.trim() === "" && data.enabled) {
                // The view model refuses a blank number without a word.
                click(page, "lookUpButton");
                compare(page.phase, 0);
                compare(child(page, "errorLine").visible, false);
            }
        }

        function test_tileTexts_data() {
            return [
                { tag: "blanks around =", index: 0, primary: "5 EUR", secondary: "= 3280 XOF" },
                { tag: "no blanks, two =", index: 1, primary: "10 EUR", secondary: "= 6560 XOF" },
                { tag: "empty description", index: 2, primary: "20 EUR", secondary: "" },
                { tag: "starts with =", index: 3, primary: "50 EUR", secondary: "= 32800 XOF" },
                { tag: "no =", index: 4, primary: "100 EUR", secondary: "" }
            ];
        }

        function test_tileTexts(data) {
            const page = newPage();
            forceListing(["5", "10", "20", "50", "100"],
                         ["5 EUR = 3280 XOF", "10 EUR=6560 XOF=extra", "", "=32800 XOF", " 100 EUR "]);
            lookUp(page, ivoryCoast);
            verify(child(page, "amountSection").visible);
            const tile = child(page, "amountTile" + data.index);
            compare(tile.primaryText, data.primary);
            compare(tile.secondaryText, data.secondary);
        }

        function test_airtimeFlow() {
            const page = newPage();
            lookUp(page, ivoryCoast);
            compare(page.phase, 1 /* Listing */);
            verify(child(page, "amountSection").visible);
            verify(!child(page, "planSection").visible);

            click(page, "amountTile0");
            compare(page.phase, 2 /* Estimating */);
            verify(child(page, "amountTile0").isPicked);
            verify(child(page, "amountTile1").isDisabled);
            tryCompare(page, "phase", 3, 10000);
            verify(child(page, "confirmSection").visible);
            verify(!child(page, "amountSection").visible);
            // The number the money goes to is on screen before it is sent, with the carrier and
            // country the service named for it (the double's operator for +225).
            compare(child(page, "confirmNumber").text, "+2250712345678");
            compare(child(page, "confirmCarrier").text, "MTN Côte d'Ivoire", "the carrier line");
            compare(child(page, "confirmCountry").text, "Côte d'Ivoire", "the country line");
            verify(child(page, "deliveredValue").text.endsWith(" XOF"));

            click(page, "confirmButton");
            compare(page.phase, 4 /* Sending */);
            compare(child(page, "confirmButton").text, "Sending…");
            verify(!child(page, "confirmButton").enabled);
            tryCompare(page, "phase", 5, 10000);
            verify(child(page, "sentSection").visible);
            verify(child(page, "resultLine").text.endsWith(" XOF delivered to +2250712345678"));
            verify(!child(page, "pinLine").visible);

            click(page, "sendAnotherButton");
            compare(page.phase, 0);
            compare(child(page, "phoneField").text, ivoryCoast);
        }

        // A double click on an amount asks for its estimate once, and while the purchase is on
        // its way the other kind's tab cannot end the flow.
        function test_oneEstimatePerPickOnePurchasePerConfirmation() {
            const page = newPage();
            lookUp(page, ivoryCoast);
            const before = Harness.requestCount(email, "airtime.php");
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, delayMs: 600 });
            Harness.waitForFrame(page);
            mouseDoubleClickSequence(child(page, "amountTile0"));
            mouseClick(child(page, "amountTile0"));
            verify(child(page, "amountTile0").isPicked);
            tryCompare(page, "phase", 3, 10000);
            compare(Harness.requestCount(email, "airtime.php"), before + 1);

            Harness.forceReply({ login: email, script: "airtime.php", times: 1, delayMs: 600 });
            click(page, "confirmButton");
            compare(page.phase, 4 /* Sending */);
            verify(!child(page, "kindTabs").enabled);
            verify(Harness.screenshot(page, "sending") !== "");
            mouseClick(child(page, "dataTab"));
            compare(App.airtime.kind, 0 /* Airtime */);
            tryCompare(page, "phase", 5, 10000);
            verify(child(page, "kindTabs").enabled);
            compare(Harness.requestCount(email, "airtime.php"), before + 2);
        }

        // A purchase whose reply never came says that it may have gone through, in the user's
        // language, and offers no confirmation again.
        function test_unknownOutcome_data() {
            return [
                { tag: "en", language: "en", number: "+225 07 00 00 01 01", text: "No reply came from the service, so this recharge may have gone through. Check History before sending it again." },
                { tag: "fr", language: "fr", number: "+225 07 00 00 01 02", text: "Le service n’a pas répondu\u202f: cette recharge a peut-être été effectuée. Consultez l’historique avant de la renvoyer." }
            ];
        }

        function test_unknownOutcome(data) {
            Harness.setLanguage(data.language);
            const page = newPage();
            toConfirmation(page, data.number);
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, reset: true });
            click(page, "confirmButton");
            tryCompare(page, "phase", 6 /* Failed */, 10000);
            compare(child(page, "errorLine").text, data.text);
            verify(child(page, "errorLine").visible);
            verify(!child(page, "confirmSection").visible);
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                Harness.waitForFrame(page);
                verify(Harness.screenshot(page, "unknown-outcome") !== "");
            }
        }

        // A purchase whose outcome is unknown is not one key away from being bought again: the
        // warning stays, the number is not looked up again, no estimate is asked and the tabs
        // stay, until the user starts a new top-up on purpose; its confirmation then repeats
        // the reminder above the button.
        function test_unknownOutcomeHoldsTheNextPurchase_data() {
            return [
                { tag: "en", language: "en", number: "+225 07 00 00 02 01",
                  warning: "The service's reply did not confirm this recharge, so it may have gone through. Check History before sending it again.",
                  reminder: "An earlier top-up to this number may have gone through. Check History before you confirm." },
                { tag: "fr", language: "fr", number: "+225 07 00 00 02 02",
                  warning: "La réponse du service ne confirme pas cette recharge\u202f: elle a peut-être été effectuée. Consultez l’historique avant de la renvoyer.",
                  reminder: "Une recharge précédente vers ce numéro a peut-être été effectuée. Consultez l’historique avant de confirmer." },
                { tag: "fr, smallest window", language: "fr", size: 480, number: "+225 07 00 00 02 03",
                  warning: "La réponse du service ne confirme pas cette recharge\u202f: elle a peut-être été effectuée. Consultez l’historique avant de la renvoyer.",
                  reminder: "Une recharge précédente vers ce numéro a peut-être été effectuée. Consultez l’historique avant de confirmer." }
            ];
        }

        function test_unknownOutcomeHoldsTheNextPurchase(data) {
            Harness.setLanguage(data.language);
            stage.width = stage.height = data.size || 720;
            const shot = data.size ? "-" + data.size : "";
            const page = newPage();
            page.forceActiveFocus();
            toConfirmation(page, data.number);
            // A front proxy gives up while the back end goes on and buys the top-up.
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, gateway: 504, process: true });
            click(page, "confirmButton");
            tryCompare(page, "phase", 6 /* Failed */, 10000);
            compare(child(page, "errorLine").text, data.warning);
            verify(child(page, "startOverButton").visible);
            verify(!child(page, "kindTabs").enabled);
            const requests = Harness.requestCount(email, "airtime.php");

            // Return in the number field, where the focus is, and Look up: nothing is asked for.
            tryVerify(() => child(page, "phoneField").activeFocus, 5000, "the number field has the focus");
            keyClick(Qt.Key_Return);
            click(page, "lookUpButton");
            // Nor by the view model itself, whatever the page asks.
            App.airtime.estimate("5", "");
            App.airtime.setKind(1 /* DataBundle */);
            compare(page.phase, 6, "the warning's phase stays");
            compare(page.kind, 0);
            compare(child(page, "errorLine").text, data.warning);
            verify(!child(page, "amountSection").visible);
            compare(Harness.requestCount(email, "airtime.php"), requests, "requests after the warning");
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                Harness.waitForFrame(page);
                verify(Harness.screenshot(page, "unknown-outcome-held" + shot) !== "");
            }

            // The user starts again on purpose, and the confirmation reminds them.
            click(page, "startOverButton");
            compare(page.phase, 0);
            verify(!child(page, "errorLine").visible);
            verify(child(page, "kindTabs").enabled);
            toConfirmation(page, data.number);
            compare(child(page, "reminderLine").text, data.reminder);
            verify(child(page, "reminderLine").visible);
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                tryCompare(child(page, "cancelButton").background, "color", Theme.surface);
                verify(Harness.screenshot(page, "unknown-outcome-reminder" + shot) !== "");
            }
            click(page, "cancelButton");
        }

        // The top-ups the double charged this account for.
        function charged() {
            return Harness.serviceAccount(email).airtime.length;
        }

        // An error reply that is not the service's refusal (a web framework's error body, a
        // gateway's failure word, a word the service is not known to send) may come after the
        // charge: the page warns with the service's words, and neither Confirm nor Look up buys
        // the same top-up again.
        function test_errorRepliesHoldThePurchase_data() {
            const rows = [
                { tag: "framework 500", status: 500, json: { timestamp: "2026-12-15T10:00:00Z", status: 500, error: "Internal Server Error", path: "/api/androidv3/airtime.php" }, words: "" },
                { tag: "504 status error", status: 504, json: { status: "error", message: "Gateway Timeout" }, words: "Gateway Timeout\n" },
                { tag: "200 pending", status: 200, json: { status: "pending", message: "Top-up accepted, delivery in progress" }, words: "Top-up accepted, delivery in progress\n" }
            ];
            const texts = {
                en: "The service's reply did not confirm this recharge, so it may have gone through. Check History before sending it again.",
                fr: "La réponse du service ne confirme pas cette recharge\u202f: elle a peut-être été effectuée. Consultez l’historique avant de la renvoyer."
            };
            const data = [];
            for (const language of ["en", "fr"]) {
                for (const row of rows) {
                    const n = "0" + (data.length + 1);
                    data.push({ tag: row.tag + ", " + language, language: language, status: row.status, json: row.json, text: row.words + texts[language],
                                number: "+225 07 00 00 03 " + n, serviceForm: "+22507000003" + n });
                }
            }
            return data;
        }

        function test_errorRepliesHoldThePurchase(data) {
            Harness.setLanguage(data.language);
            const page = newPage();
            toConfirmation(page, data.number);
            const before = charged();
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, process: true, status: data.status, json: data.json });
            click(page, "confirmButton");
            tryCompare(page, "phase", 6 /* Failed */, 10000);
            compare(charged(), before + 1, "the double charged once");
            compare(child(page, "errorLine").text, data.text);
            verify(child(page, "startOverButton").visible);
            // Look up says why it is held; the number in the service's form is held as well.
            verify(!child(page, "lookUpButton").enabled);
            verify(child(page, "lookUpHeldLine").visible);
            child(page, "phoneField").text = data.serviceForm;
            verify(!child(page, "lookUpButton").enabled);
            click(page, "lookUpButton");
            App.airtime.estimate("5", "");
            App.airtime.confirm();
            wait(300);
            compare(charged(), before + 1, "no second charge");
            child(page, "phoneField").text = "+237 650 00 11 22";
            verify(child(page, "lookUpButton").enabled);
            verify(!child(page, "lookUpHeldLine").visible);
            child(page, "phoneField").text = data.number;
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                Harness.waitForFrame(page);
                verify(Harness.screenshot(page, "error-reply-held") !== "");
            }
            click(page, "startOverButton");
        }

        // An estimate the service answers with words and no figures offers no confirmation:
        // its words show, and nothing is bought.
        function test_estimateWithoutFiguresConfirmsNothing_data() {
            return [{ tag: "en", language: "en" }, { tag: "fr", language: "fr" }];
        }

        function test_estimateWithoutFiguresConfirmsNothing(data) {
            Harness.setLanguage(data.language);
            const page = newPage();
            const before = charged();
            lookUp(page, ivoryCoast);
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, json: { error: "Amount not available for this operator" } });
            click(page, "amountTile0");
            tryCompare(page, "phase", 6 /* Failed */, 10000);
            compare(child(page, "errorLine").text, "Amount not available for this operator");
            verify(!child(page, "confirmSection").visible);
            App.airtime.confirm();
            wait(300);
            compare(charged(), before);
        }

        // Another number is a new top-up: the warning goes, and its confirmation has no reminder.
        function test_anotherNumberStartsANewTopUp() {
            const page = newPage();
            toConfirmation(page, "+225 07 00 00 04 01");
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, reset: true, process: true });
            click(page, "confirmButton");
            tryCompare(page, "phase", 6 /* Failed */, 10000);
            verify(App.airtime.outcomeUnknown);
            lookUp(page, "+237 650 00 11 22");
            compare(page.phase, 1 /* Listing */);
            verify(!App.airtime.outcomeUnknown);
            verify(!child(page, "errorLine").visible);
            click(page, "amountTile0");
            tryCompare(page, "phase", 3, 10000);
            verify(!child(page, "reminderLine").visible);
        }

        // After a purchase of unknown outcome, the user who starts over on purpose and confirms
        // the same number again is asked first, the earlier purchase named and the keyboard on
        // the safe answer: No buys nothing, Yes buys once.
        function test_heldPurchaseAsksFirst() {
            const number = "+225 07 00 00 05 01";
            const page = newPage();
            toConfirmation(page, number);
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, gateway: 504, process: true });
            click(page, "confirmButton");
            tryCompare(page, "phase", 6 /* Failed */, 10000);
            const before = charged();
            click(page, "startOverButton");
            lookUp(page, "+237 650 00 11 22");
            toConfirmation(page, number);
            verify(child(page, "reminderLine").visible);

            const dialog = child(page, "heldDialog");
            const refuse = child(dialog.footer, "refuseButton");
            for (const answer of ["no", "yes"]) {
                click(page, "confirmButton");
                tryCompare(dialog, "opened", true, 10000);
                verify(App.airtime.heldQuestion.startsWith("The top-up you sent to +2250700000501 at "),
                       App.airtime.heldQuestion);
                compare(page.phase, 3 /* Confirming */);
                tryVerify(() => refuse.activeFocus && refuse.visualFocus, 5000, "the safe answer has the keyboard, ringed");
                compare(charged(), before, answer + ": nothing bought yet");
                if (answer === "no") {
                    for (const mode of ["light", "dark"]) {
                        Theme.mode = mode;
                        Harness.waitForFrame(page);
                        verify(Harness.screenshot(page, "held-question") !== "");
                    }
                    keyClick(Qt.Key_Space);
                    tryCompare(dialog, "visible", false);
                    wait(300);
                    compare(charged(), before, "No buys nothing");
                    compare(page.phase, 3);
                } else {
                    mouseClick(child(dialog.footer, "yesButton"));
                    tryCompare(page, "phase", 5 /* Sent */, 10000);
                }
            }
            compare(charged(), before + 1, "Yes buys once");
            compare(App.airtime.heldQuestion, "");
        }

        function test_failureShowsTheServiceMessage() {
            const page = newPage();
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, json: { status: "failed", message: "Operator unavailable" } });
            lookUp(page, ivoryCoast);
            compare(page.phase, 6 /* Failed */);
            compare(child(page, "errorLine").text, "Operator unavailable");
            verify(child(page, "errorLine").visible);
            verify(!child(page, "amountSection").visible);
            // A new look-up starts again and the line goes.
            lookUp(page, ivoryCoast);
            compare(page.phase, 1);
            verify(!child(page, "errorLine").visible);
        }

        function test_dataKindSurvivesCancelAndSendAnother() {
            const page = newPage();
            click(page, "dataTab");
            compare(App.airtime.kind, 1);
            lookUp(page, ivoryCoast);
            verify(child(page, "planSection").visible);
            compare(child(page, "planRow0").modelData.price, "2.50");
            toConfirmation(page);
            compare(child(page, "deliveredValue").text, "500 MB (7 days)");

            click(page, "cancelButton");
            compare(page.phase, 0);
            compare(App.airtime.kind, 1);
            compare(page.kind, 1);
            compare(child(page, "kindTabs").currentIndex, 1);

            toConfirmation(page);
            click(page, "confirmButton");
            tryCompare(page, "phase", 5, 10000);
            click(page, "sendAnotherButton");
            compare(App.airtime.kind, 1);
            compare(child(page, "kindTabs").currentIndex, 1);
            // The next look-up asks for data plans again.
            lookUp(page, ivoryCoast);
            verify(child(page, "planSection").visible);
        }

        function test_tabChangeClearsTheFlowKeepsTheNumber() {
            const page = newPage();
            // A screen reader hears what the tabs choose between, not only the tab in force.
            compare(child(page, "kindTabs").Accessible.name, "Top-up type");
            toConfirmation(page);
            click(page, "dataTab");
            compare(page.phase, 0);
            compare(page.kind, 1);
            compare(child(page, "phoneField").text, ivoryCoast);
        }

        // A flow belongs to the number it was looked up for: another number in the field,
        // typed or handed over by a row action, drops it before anything can be sent.
        function test_otherNumberResetsTheFlow_data() {
            return [
                { tag: "typed while listing", phase: 1, how: "type", text: "+237 650 00 11 22", reset: true },
                { tag: "typed at confirmation", phase: 3, how: "type", text: "+237 650 00 11 22", reset: true },
                { tag: "row action at confirmation", phase: 3, how: "draft", text: "+237650001122", reset: true },
                { tag: "same number, blank added", phase: 3, how: "type", text: "+225 07 12 34 56 78 ", reset: false },
                { tag: "same number from a row action", phase: 3, how: "draft", text: "+225 07 12 34 56 78", reset: false }
            ];
        }

        function test_otherNumberResetsTheFlow(data) {
            const page = newPage();
            if (data.phase === 3)
                toConfirmation(page);
            else
                lookUp(page, ivoryCoast);
            if (data.how === "type") {
                child(page, "phoneField").text = data.text;
            } else {
                page.visible = false;
                App.airtime.draftPhone = data.text;
                page.visible = true;
                compare(App.airtime.draftPhone, "");
            }
            compare(child(page, "phoneField").text, data.text);
            compare(page.phase, data.reset ? 0 : data.phase);
            compare(child(page, "confirmSection").visible, !data.reset && data.phase === 3);
        }

        function test_lateEstimateForAnAbandonedNumberIsDropped() {
            const page = newPage();
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, delayMs: 400 });
            lookUp(page, ivoryCoast);
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, delayMs: 400 });
            click(page, "amountTile0");
            compare(page.phase, 2);
            page.visible = false;
            App.airtime.draftPhone = "+237650001122";
            page.visible = true;
            compare(page.phase, 0);
            tryCompare(App.airtime, "inFlight", false, 10000);
            compare(page.phase, 0);
            verify(!child(page, "confirmSection").visible);
        }

        // A top-up by keyboard alone: each step's first control (or the step, so that the next
        // Tab, which the window sends on from it, goes into it) takes the focus when it shows,
        // Tab reaches the amounts, and Space or Return picks one; Confirm & send is a Tab away
        // from the confirmation, never the focus a key meant for the amounts lands on.
        function test_topUpByKeyboard() {
            const page = newPage();
            page.forceActiveFocus();
            verify(child(page, "phoneField").activeFocus);
            for (const c of "+2250712345678")
                keyClick(c);
            keyClick(Qt.Key_Return);
            tryCompare(page, "phase", 1, 10000);
            tryVerify(() => child(page, "amountSection").activeFocus);
            compare(child(page, "amountSection").nextItemInFocusChain(true), child(page, "amountTile0"));
            child(page, "amountTile0").forceActiveFocus();
            compare(chain.namesReached(test, child(page, "amountSection"), 3),
                    ["amountTile1", "amountTile2", "amountTile3"]);
            child(page, "amountTile1").forceActiveFocus();
            verify(findChild(child(page, "amountTile1"), "focusMark").visible);
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                tryCompare(child(page, "amountTile0"), "color", Theme.surface);
                verify(Harness.screenshot(child(page, "amountSection"), "focus-ring-tile") !== "");
            }
            keyClick(Qt.Key_Return);
            tryCompare(page, "phase", 3, 10000);
            tryVerify(() => child(page, "confirmSection").activeFocus);
            compare(child(page, "confirmSection").nextItemInFocusChain(true), child(page, "cancelButton"));
            child(page, "cancelButton").forceActiveFocus();
            keyClick(Qt.Key_Tab);
            verify(child(page, "confirmButton").activeFocus);
            keyClick(Qt.Key_Space);
            tryCompare(page, "phase", 5, 10000);
            tryVerify(() => child(page, "sentSection").activeFocus);
            compare(child(page, "sentSection").nextItemInFocusChain(true), child(page, "sendAnotherButton"));
            child(page, "sendAnotherButton").forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(page.phase, 0);
            tryVerify(() => child(page, "phoneField").activeFocus);
        }

        function test_plansByKeyboard() {
            const page = newPage();
            App.airtime.setKind(1);
            child(page, "phoneField").text = ivoryCoast;
            child(page, "phoneField").forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(page, "phase", 1, 10000);
            tryVerify(() => child(page, "planSection").activeFocus);
            compare(child(page, "planSection").nextItemInFocusChain(true), child(page, "planRow0"));
            child(page, "planRow0").forceActiveFocus();
            compare(chain.namesReached(test, child(page, "planSection"), 2), ["planRow1", "planRow2"]);
            child(page, "planRow2").forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryCompare(page, "phase", 3, 10000);
            tryVerify(() => child(page, "confirmSection").activeFocus);
        }

        // The carrier and country are the service's texts, of any length: where they make the
        // confirmation taller than the view, it opens on its buttons, not on its title.
        function test_aTallConfirmationOpensOnItsButtons() {
            // The page's size in the smallest window.
            stage.width = 280;
            stage.height = 424;
            const page = newPage();
            lookUp(page, ivoryCoast);
            const lengthy = words => words.repeat(9).trim();
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, json: {
                status: "ok", country: lengthy("Côte d'Ivoire, "), carrier: lengthy("MTN Côte d'Ivoire prepaid "),
                estimate_amount_delivered: "2952.00", estimate_amount_delivered_currency: "XOF",
                regulatory_fees: "0.20", regulatory_fees_currency: "EUR", percentage_commission: "3",
                phonenumber: "+2250712345678" } });
            click(page, "amountTile0");
            tryCompare(page, "phase", 3, 10000);
            const section = child(page, "confirmSection");
            waitForItemPolished(section);
            Harness.waitForFrame(page);
            verify(section.height > page.height, "the confirmation is " + section.height + " tall");
            for (const name of ["cancelButton", "confirmButton"])
                tryVerify(() => Harness.sightFault(child(page, name)) === "", 3000, name + " shows whole");
            verify(child(page, "confirmSection").activeFocus);
            verify(Harness.screenshot(page, "tall-confirmation") !== "");
        }

        function test_screenshots() {
            const page = newPage();
            const shoot = state => {
                for (const mode of ["light", "dark"]) {
                    for (const language of ["en", "fr"]) {
                        Theme.mode = mode;
                        Harness.waitForFrame(page);
                        Harness.setLanguage(language);
                        wait(300);
                        verify(Harness.screenshot(page, state) !== "");
                    }
                }
            };
            forceListing(["5", "10", "20", "50"],
                         ["5 EUR = 3280 XOF", "10 EUR = 6560 XOF", "20 EUR = 13120 XOF", "50 EUR = 32800 XOF"]);
            lookUp(page, ivoryCoast);
            shoot("amounts");
            click(page, "amountTile1");
            tryCompare(page, "phase", 3, 10000);
            shoot("confirm");
            Harness.forceReply({ login: email, script: "airtime.php", times: 1, json: {
                status: "ok", topup_delivered_amount: "5904", currency_topup_delivered_amount: "XOF",
                recipient: "+2250712345678", pin_code: "4417-2210" } });
            click(page, "confirmButton");
            tryCompare(page, "phase", 5, 10000);
            shoot("sent");
            click(page, "dataTab");
            lookUp(page, ivoryCoast);
            shoot("plans");
        }
    }
}
