import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 520
    height: 120

    TestCase {
        function bar() {
            const item = createTemporaryObject(barComponent, stage);
            Harness.waitForFrame(item);
            return item;
        }

        function init() {
            App.session.email = "jane@example.test";
            App.session.sipDomain = "sip.zentaloop.test";
            App.auth.state = 0;
            App.auth.errorMessage = "";
            App.balance.formatted = "";
            App.balance.colorStatus = 0;
            App.buyCredit.lastError = "";
        }

        function cleanup() {
            App.session.email = "";
            Harness.setLanguage("en");
        }

        name: "TopBar"
        when: windowShown

        Component {
            id: barComponent

            TopBar {
                width: 520
            }
        }

        Component {
            id: spyComponent

            SignalSpy {}
        }

        function test_pill_data() {
            return [
                { tag: "no balance yet", text: "", status: 0, fill: "primary", label: "Buy credit",
                  tip: "Buy credit — opens your browser", halo: false },
                { tag: "no balance yet, critical", text: "", status: 2, fill: "primary",
                  label: "Buy credit", tip: "Buy credit — opens your browser", halo: true },
                { tag: "green", text: "12.500 €", status: 0, fill: "balanceGreen", label: "12.500 €",
                  tip: "Click to top up — opens your browser", halo: false },
                { tag: "orange", text: "1.200 €", status: 1, fill: "balanceOrange", label: "1.200 €",
                  tip: "Click to top up — opens your browser", halo: false },
                { tag: "red", text: "0.100 €", status: 2, fill: "balanceRed", label: "0.100 €",
                  tip: "Click to top up — opens your browser", halo: true },
                { tag: "unknown status", text: "3.000 €", status: 7, fill: "textDim", label: "3.000 €",
                  tip: "Click to top up — opens your browser", halo: false }
            ];
        }

        function test_pill(data) {
            App.balance.formatted = data.text;
            App.balance.colorStatus = data.status;
            const item = bar();
            const pill = findChild(item, "balancePill");
            tryCompare(pill, "color", Theme[data.fill]);
            compare(findChild(pill, "balanceLabel").text, data.label);
            compare(findChild(pill, "balanceLabel").color, "#ffffff");
            compare(pill.toolTipText, data.tip);
            compare(pill.height, 34);
            fuzzyCompare(pill.width, findChild(pill, "balanceLabel").width + 8 + 22 + 24, 1);
            compare(findChild(pill, "balanceHalo").visible, data.halo);
        }

        function test_criticalHaloPulsesAndStops() {
            App.balance.formatted = "0.100 €";
            App.balance.colorStatus = 2;
            const halo = findChild(bar(), "balanceHalo");
            const first = halo.opacity;
            tryVerify(() => Math.abs(halo.opacity - first) > 0.1, 1500, "the halo pulses");
            verify(halo.opacity >= 0.1 && halo.opacity <= 0.6);
            App.balance.colorStatus = 1;
            compare(halo.opacity, 0);
            verify(!halo.visible);
            wait(100);
            compare(halo.opacity, 0);
        }

        // The pulse keeps its look (0.6 to 0.1 and back, eased, over 2 s) in steps, never
        // more than 15 a second, so the window idles between them.
        function test_criticalPulseSteps() {
            App.balance.formatted = "0.100 €";
            App.balance.colorStatus = 2;
            const halo = findChild(bar(), "balanceHalo");
            const clock = new Date();
            let changes = 0;
            let lowest = 1;
            let highest = 0;
            const track = () => {
                changes += 1;
                lowest = Math.min(lowest, halo.opacity);
                highest = Math.max(highest, halo.opacity);
            };
            halo.opacityChanged.connect(track);
            tryVerify(() => lowest <= 0.15 && highest >= 0.55 && new Date() - clock >= 2000, 10000,
                      "the halo went between " + lowest + " and " + highest);
            const elapsed = new Date() - clock;
            halo.opacityChanged.disconnect(track);
            verify(lowest >= 0.1 && highest <= 0.6, lowest + " to " + highest);
            verify(changes <= elapsed / 1000 * 15 + 1, changes + " changes in " + elapsed + " ms");
        }

        // Nobody sees the pill while the window is minimised or hidden, or while a layer covers
        // the shell (it disables what lies beneath): the pulse rests, and comes back with it.
        function test_criticalPulseRestsWhenUnseen() {
            App.balance.formatted = "0.100 €";
            App.balance.colorStatus = 2;
            const item = bar();
            const pulse = findChild(item, "balancePulse");
            const halo = findChild(item, "balanceHalo");
            const window = stage.Window.window;
            verify(pulse.pulsing);
            item.enabled = false;
            verify(!pulse.pulsing);
            compare(halo.opacity, 0.5);
            item.enabled = true;
            verify(pulse.pulsing);
            window.showMinimized();
            tryVerify(() => !pulse.pulsing, 1000, "minimised");
            window.showNormal();
            tryVerify(() => pulse.pulsing, 1000, "shown again");
            window.hide();
            tryVerify(() => !pulse.pulsing, 1000, "hidden");
            window.show();
            tryVerify(() => pulse.pulsing, 1000, "shown again");
        }

        function test_colourChangeIsAnimated() {
            App.balance.formatted = "1.200 €";
            App.balance.colorStatus = 1;
            const pill = findChild(bar(), "balancePill");
            tryCompare(pill, "color", Theme.balanceOrange);
            App.balance.colorStatus = 2;
            verify(!Qt.colorEqual(pill.color, Theme.balanceRed));
            tryCompare(pill, "color", Theme.balanceRed, 1000);
        }

        function test_everyClickAsksForCredit() {
            const item = bar();
            const spy = createTemporaryObject(spyComponent, stage,
                                              { target: item, signalName: "buyCreditRequested" });
            const pill = findChild(item, "balancePill");
            mouseClick(pill);
            mouseClick(pill);
            compare(spy.count, 2);
        }

        // A credit purchase that fails before its overlay opens says why under the pill, in
        // the service's words or the page's own; the next request takes the message away.
        function test_creditFailureShowsUnderThePill() {
            const item = bar();
            const popup = findChild(item, "creditErrorPopup");
            verify(popup);
            mouseClick(findChild(item, "balancePill"));
            App.buyCredit.lastError = "Payments are paused tonight";
            tryCompare(popup, "opened", true);
            compare(popup.contentItem.text, "Payments are paused tonight");
            verify(Harness.screenshot(stage, "credit-error") !== "");
            App.buyCredit.lastError = "";
            tryCompare(popup, "visible", false);
            // Covered by a layer (the overlay, which shows the failure itself), the bar says nothing.
            item.enabled = false;
            App.buyCredit.lastError = "Payments are paused tonight";
            verify(!popup.visible);
            App.buyCredit.lastError = "";
        }

        // A failure asked for by key is said beside the pill, which keeps the keyboard, as an
        // alert; Escape takes it away and leaves the pill with the keyboard and its ring.
        function test_creditFailureByKeyboard() {
            const item = bar();
            const pill = findChild(item, "balancePill");
            const popup = findChild(item, "creditErrorPopup");
            keyClick(Qt.Key_Tab);
            verify(pill.activeFocus);
            keyClick(Qt.Key_Return);
            App.buyCredit.lastError = "Payments are paused tonight";
            tryCompare(popup, "opened", true);
            verify(pill.activeFocus, "the pill keeps the keyboard");
            const read = Harness.accessible(popup.contentItem);
            compare(read.role, Accessible.AlertMessage);
            compare(read.name, "Payments are paused tonight");
            keyClick(Qt.Key_Escape);
            tryCompare(popup, "visible", false);
            verify(pill.activeFocus);
            verify(findChild(pill, "focusMark").visible, "ringed");
        }

        // The pill is a control of its own for the keyboard: Tab reaches it and shows the ring,
        // Space and Return each ask for credit once.
        function test_pillByKeyboard() {
            const item = bar();
            const spy = createTemporaryObject(spyComponent, stage,
                                              { target: item, signalName: "buyCreditRequested" });
            const pill = findChild(item, "balancePill");
            verify(!findChild(pill, "focusMark").visible);
            keyClick(Qt.Key_Tab);
            verify(pill.activeFocus);
            verify(findChild(pill, "focusMark").visible);
            keyClick(Qt.Key_Space);
            keyClick(Qt.Key_Return);
            compare(spy.count, 2);
        }

        // What the colours say is also said in words: the pill's balance and what it does, the
        // dot's registration state with the reason of a failure.
        function test_accessibleNames_data() {
            return [
                { tag: "no balance yet", balance: "", pill: "Buy credit", state: 1, error: "",
                  dot: "Not registered" },
                { tag: "balance known, registered", balance: "12.50 €", pill: "Balance 12.50 €, buy credit",
                  state: 3, error: "", dot: "Registered with sip.zentaloop.test" },
                { tag: "registration failed", balance: "12.50 €", pill: "Balance 12.50 €, buy credit",
                  state: 4, error: "Registration failed: 403 Forbidden",
                  dot: "Not registered\nRegistration failed: 403 Forbidden" },
                { tag: "French", language: "fr", balance: "12,50 €",
                  pill: "Solde 12,50 €, acheter du crédit", state: 0, error: "", dot: "Non enregistré" }
            ];
        }

        function test_accessibleNames(data) {
            Harness.setLanguage(data.language || "en");
            App.balance.formatted = data.balance;
            App.auth.state = data.state;
            App.auth.errorMessage = data.error;
            const item = bar();
            const pill = findChild(item, "balancePill");
            compare(pill.Accessible.role, Accessible.Button);
            compare(pill.Accessible.name, data.pill);
            const dot = findChild(item, "registrationDot");
            compare(dot.Accessible.name, data.dot);
        }

        function test_hoverGrowsThePill() {
            const pill = findChild(bar(), "balancePill");
            mouseMove(pill);
            tryCompare(pill, "scale", 1.04);
            mouseMove(stage, 2, 70);
            tryCompare(pill, "scale", 1.0);
        }

        function test_registrationDot_data() {
            return [
                { tag: "idle", state: 0, registered: false },
                { tag: "authenticating", state: 1, registered: false },
                { tag: "registering", state: 2, registered: false },
                { tag: "registered", state: 3, registered: true },
                { tag: "failed", state: 4, registered: false },
                { tag: "signing up", state: 5, registered: false }
            ];
        }

        function test_registrationDot(data) {
            App.auth.state = data.state;
            const dot = findChild(bar(), "registrationDot");
            compare(dot.color, data.registered ? Theme.accentGreen : Theme.accentRed);
            compare(dot.toolTipText, data.registered ? "Registered with sip.zentaloop.test"
                                                     : "Not registered");
            compare(dot.width, 10);
            compare(dot.radius, 5);
        }

        // Signed in, the sign-in page and its error line are gone: the dot tells why the
        // registration failed, as plain text (the phrase is the registrar's), until it succeeds.
        function test_registrationFailureReasonOnTheDot() {
            App.auth.state = 4;
            App.auth.errorMessage = "Registration failed: 403 <b>Wrong</b> password";
            const item = bar();
            const dot = findChild(item, "registrationDot");
            compare(dot.toolTipText, "Not registered\nRegistration failed: 403 <b>Wrong</b> password");
            const tip = findChild(item, "registrationToolTip");
            mouseMove(dot);
            tryCompare(tip, "opened", true);
            compare(tip.contentItem.textFormat, Text.PlainText);
            compare(tip.contentItem.text, dot.toolTipText);
            verify(Harness.screenshot(stage, "failure-reason") !== "");
            App.auth.state = 3;
            App.auth.errorMessage = "";
            compare(dot.toolTipText, "Registered with sip.zentaloop.test");
            mouseMove(stage, 500, 70);
            tryCompare(tip, "visible", false);
        }

        function test_emailElidedInTheMiddle() {
            App.session.email = "a.very.long.address.for.the.top.bar.of.this.window@example.test";
            const label = findChild(bar(), "topBarEmail");
            compare(label.width, 260);
            verify(label.truncated);
            compare(label.elide, Text.ElideMiddle);
        }

        // In the 480-px window the bar is 280 wide: the address gives way, the pill stays whole.
        function test_narrowBarKeepsThePill() {
            App.session.email = "verylongname-0123456789ab@zentaloop.test";
            App.balance.formatted = "1,234.50 €";
            const item = bar();
            item.width = 280;
            waitForItemPolished(item);
            const pill = findChild(item, "balancePill");
            const label = findChild(item, "topBarEmail");
            const right = pill.mapToItem(item, pill.width, 0).x;
            verify(right <= item.width - Theme.spacingM, "the pill ends at " + right);
            verify(label.width > 0 && label.truncated, "the address is shortened to " + label.width);
            verify(label.mapToItem(item, label.width, 0).x <= pill.mapToItem(item, 0, 0).x);
        }

        function test_signedOutShowsOnlyTheDot() {
            App.session.email = "";
            const item = bar();
            verify(!findChild(item, "topBarEmail").visible);
            verify(!findChild(item, "balancePill").visible);
            verify(findChild(item, "registrationDot").visible);
            compare(item.height, 56);
        }

        function test_frenchTexts() {
            const item = bar();
            Harness.setLanguage("fr");
            const pill = findChild(item, "balancePill");
            compare(findChild(pill, "balanceLabel").text, "Acheter du crédit");
            compare(pill.toolTipText, "Acheter du crédit — ouvre votre navigateur");
            compare(findChild(item, "registrationDot").toolTipText, "Non enregistré");
            App.auth.state = 3;
            compare(findChild(item, "registrationDot").toolTipText,
                    "Enregistré auprès de sip.zentaloop.test");
            App.balance.formatted = "2,000 €";
            compare(pill.toolTipText, "Cliquez pour recharger — ouvre votre navigateur");
        }
    }
}
