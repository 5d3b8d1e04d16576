import QtQuick
import QtTest
import Zentaloop

PageStage {
    id: stage

    QtObject {
        id: fakeBalance

        property real balance: 12.5
        property string formatted: "12,50 €"

        signal changed()

        function push(value, text) {
            balance = value;
            formatted = text;
            changed();
        }
    }

    QtObject {
        id: fakeBuyCredit

        property bool loading: false
        property string lastError: ""
        property string webUrl: "https://www.zentaloop.test/"
        property string paymentUrl: ""
        property string unopenedUrl: ""
        property int requests: 0

        function requestCreditUrl() {
            requests += 1;
            loading = true;
            paymentUrl = "";
        }

        // As the view model has it: secure addresses only, and the one no browser took kept.
        function openInBrowser(url) {
            if (/^https:/i.test(url))
                unopenedUrl = Qt.openUrlExternally(url) ? "" : url;
        }

        // The service's payment page as the window is handed it.
        function deliver(page, url) {
            paymentUrl = url;
            page.loadUrl(url);
        }
    }

    MouseArea {
        id: beneath

        property int presses: 0
        property int wheels: 0

        anchors.fill: parent
        onPressed: presses += 1
        onWheel: wheels += 1
    }

    Component {
        id: pageComponent

        BuyCreditPage {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: closedSpy

        signalName: "closed"
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        readonly property string payUrl: "https://localhost:8443/pay/checkout?token=abc"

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
            closedSpy.target = page;
            closedSpy.clear();
            return page;
        }

        function opened() {
            return Harness.openedUrls.length;
        }

        name: "BuyCreditPage"
        when: windowShown

        function init() {
            App.balance = fakeBalance;
            App.buyCredit = fakeBuyCredit;
            App.session.email = "demo@zentaloop.test";
            fakeBalance.balance = 12.5;
            fakeBalance.formatted = "12,50 €";
            fakeBuyCredit.loading = false;
            fakeBuyCredit.lastError = "";
            fakeBuyCredit.paymentUrl = "";
            fakeBuyCredit.unopenedUrl = "";
            fakeBuyCredit.requests = 0;
        }

        function cleanup() {
            Theme.mode = "auto";
            Harness.setLanguage("en");
            Harness.setBrowser(true);
            stage.width = 720;
            stage.height = 720;
        }

        function test_successOnARise_data() {
            return [
                { tag: "unchanged", balance: 12.5, success: false },
                { tag: "rise of 0.001", balance: 12.501, success: false },
                { tag: "rise above 0.001", balance: 12.5011, success: true },
                { tag: "fall", balance: 2.5, success: false },
                { tag: "top-up", balance: 32.5, success: true }
            ];
        }

        function test_successOnARise(data) {
            const page = newPage();
            fakeBuyCredit.deliver(page, payUrl);
            fakeBalance.push(data.balance, "x");
            compare(page.successShown, data.success);
            // Further notifications change nothing.
            fakeBalance.push(0, "0,00 €");
            compare(page.successShown, data.success);
            compare(child(page, "headline").text, data.success ? "Payment received" : "Continue in your browser");
            compare(child(page, "heroIcon").name, data.success ? "check" : "external-link");
            compare(child(page, "trustLine").visible, !data.success);
        }

        function test_riseWhileClosedIsNoSuccess() {
            const page = newPage();
            fakeBuyCredit.deliver(page, payUrl);
            page.visible = false;
            fakeBalance.push(40, "40,00 €");
            page.visible = true;
            verify(!page.successShown);
            // The next link's snapshot already holds the rise.
            fakeBuyCredit.deliver(page, payUrl);
            compare(page.openedAtBalance, 40);
        }

        // A new payment page starts a new wait, and is offered again until the payment shows.
        function test_aNewPageStartsOver() {
            const page = newPage();
            page.successShown = true;
            const before = opened();
            fakeBuyCredit.deliver(page, payUrl);
            compare(opened(), before + 1);
            compare(Harness.openedUrls[before], payUrl);
            compare(page.openedAtBalance, 12.5);
            verify(!page.successShown);
            const primary = child(page, "primaryButton");
            compare(primary.text, "Reopen payment page");
            mouseClick(primary);
            compare(opened(), before + 2);
            compare(fakeBuyCredit.requests, 0);
        }

        // The link is read as one, by its text, and opens the service's web site when it is a
        // secure page only.
        function test_helpLinkOpensTheWebSiteOnly() {
            const page = newPage();
            const link = child(page, "helpLink");
            compare(link.Accessible.role, Accessible.Link);
            compare(link.Accessible.name, "Trouble paying? Visit Zentaloop online");
            const before = opened();
            mouseClick(link);
            fakeBuyCredit.webUrl = "http://www.zentaloop.test/";
            mouseClick(link);
            fakeBuyCredit.webUrl = "https://www.zentaloop.test/";
            compare(opened(), before + 1);
            compare(Harness.openedUrls[before], "https://www.zentaloop.test/");
        }

        // Tab reaches the back button, both buttons and the help link; Space or Return on the
        // link opens the web site, as a click on it does.
        function test_keyboard() {
            const page = newPage();
            page.forceActiveFocus();
            compare(chain.namesReached(test, page, 5).sort(),
                    ["backButton", "helpLink", "primaryButton", "secondaryButton"]);
            const link = child(page, "helpLink");
            link.forceActiveFocus();
            verify(findChild(link, "focusMark").visible);
            const before = opened();
            keyClick(Qt.Key_Space);
            keyClick(Qt.Key_Return);
            compare(opened(), before + 2);
            compare(Harness.openedUrls[before], "https://www.zentaloop.test/");
            child(page, "secondaryButton").forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(closedSpy.count, 1);
        }

        // Without a browser the overlay says so and shows the address to copy, instead of
        // saying that a payment page was opened; once a browser takes it, the address goes.
        function test_noBrowserShowsTheAddress() {
            const page = newPage();
            const body = child(page, "bodyText");
            const box = child(page, "addressBox");
            const primary = child(page, "primaryButton");
            Harness.setBrowser(false);
            fakeBuyCredit.deliver(page, payUrl);
            compare(body.text, "No web browser could be opened. Copy this address into your browser to continue:");
            compare(child(page, "headline").text, "Open this address in a browser");
            verify(box.visible);
            compare(child(page, "unopenedAddress").text, payUrl);
            compare(primary.text, "Reopen payment page");

            // The address is copied whole; the keyboard reaches the button.
            page.forceActiveFocus();
            verify(chain.namesReached(test, page, 6).indexOf("copyAddressButton") >= 0);
            const copy = child(page, "copyAddressButton");
            click(page, "copyAddressButton");
            compare(copy.text, "Copied!");
            const paste = createTemporaryQmlObject("import QtQuick; TextEdit {}", page);
            paste.paste();
            compare(paste.text, payUrl);

            // A request failing meanwhile, or a payment that went through, says so instead.
            fakeBuyCredit.lastError = "Server returned no URL";
            verify(!box.visible);
            fakeBuyCredit.lastError = "";
            verify(box.visible);

            // The help link has no browser either: its address is the one to copy.
            mouseClick(child(page, "helpLink"));
            compare(child(page, "unopenedAddress").text, "https://www.zentaloop.test/");

            Harness.setBrowser(true);
            const before = opened();
            mouseClick(primary);
            compare(opened(), before + 1);
            verify(!box.visible);
            compare(body.text.indexOf("We opened a secure payment page"), 0);
            compare(child(page, "headline").text, "Continue in your browser");

            // What the view model forgets at a sign-out the overlay no longer shows.
            Harness.setBrowser(false);
            fakeBuyCredit.deliver(page, payUrl);
            verify(box.visible);
            fakeBuyCredit.paymentUrl = "";
            fakeBuyCredit.unopenedUrl = "";
            verify(!box.visible);
            compare(child(page, "unopenedAddress").text, "");
            compare(primary.text, "Open payment page");
        }

        // The smallest window scrolls the card, and the keyboard brings what it reaches into sight.
        function test_smallWindowScrolls() {
            const page = newPage();
            Harness.setBrowser(false);
            fakeBuyCredit.deliver(page, payUrl);
            const area = child(page, "cardArea");
            verify(!area.interactive);
            stage.width = 480;
            stage.height = 480;
            Harness.waitForFrame(page);
            verify(area.interactive);
            for (const name of ["secondaryButton", "copyAddressButton"]) {
                const button = child(page, name);
                button.forceActiveFocus();
                const box = button.mapToItem(area, 0, 0, button.width, button.height);
                verify(box.y >= 0 && box.y + box.height <= area.height,
                       name + " spans " + box.y + ".." + (box.y + box.height) + " of " + area.height);
            }
        }

        function test_presentations() {
            const page = newPage();
            const primary = child(page, "primaryButton");
            const body = child(page, "bodyText");

            fakeBuyCredit.loading = true;
            compare(body.text, "Preparing your secure payment link…");
            compare(primary.text, "Opening…");
            verify(!primary.enabled);
            verify(child(page, "trustLine").visible);

            fakeBuyCredit.loading = false;
            fakeBuyCredit.lastError = "Server returned no URL";
            // Said in the overlay as an alert, in the body's place.
            const error = child(page, "errorLine");
            verify(error.visible);
            verify(!body.visible);
            compare(error.text, "Server returned no URL");
            const read = Harness.accessible(error);
            compare(read.role, Accessible.AlertMessage);
            compare(read.name, "Server returned no URL");
            verify(!child(page, "trustLine").visible);
            compare(primary.text, "Open payment page");
            mouseClick(primary);
            compare(fakeBuyCredit.requests, 1);

            fakeBuyCredit.loading = false;
            fakeBuyCredit.lastError = "";
            fakeBuyCredit.deliver(page, payUrl);
            fakeBalance.push(30, "30,00 €");
            compare(child(page, "secondaryButton").text, "Done");
            compare(primary.text, "Top up again");
            mouseClick(primary);
            verify(!page.successShown);
            compare(fakeBuyCredit.requests, 2);
        }

        function test_backCloseAndDoneEmitClosed() {
            const page = newPage();
            click(page, "backButton");
            click(page, "secondaryButton");
            fakeBuyCredit.deliver(page, payUrl);
            fakeBalance.push(99, "99,00 €");
            click(page, "secondaryButton");
            compare(closedSpy.count, 3);
        }

        function test_closesWhenTheSessionEnds() {
            const page = newPage();
            App.session.changed();
            compare(closedSpy.count, 0);
            App.session.email = "";
            App.session.changed();
            compare(closedSpy.count, 1);
        }

        function test_nothingReachesTheWindowBeneath() {
            const page = newPage();
            beneath.presses = 0;
            beneath.wheels = 0;
            mousePress(page, 10, 300);
            mouseRelease(page, 10, 300);
            mouseWheel(page, 10, 300, 0, -120);
            compare(beneath.presses, 0);
            compare(beneath.wheels, 0);
            // Shown, it takes the keyboard from the window beneath, on its first control.
            page.visible = false;
            page.visible = true;
            verify(child(page, "backButton").activeFocus, "Back has the keyboard");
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
            Harness.setBrowser(false);
            fakeBuyCredit.deliver(page, payUrl);
            shoot("no-browser");
            stage.width = 480;
            stage.height = 480;
            shoot("no-browser-small");
            stage.width = 720;
            stage.height = 720;
            Harness.setBrowser(true);
            fakeBuyCredit.deliver(page, payUrl);
            stage.width = 480;
            stage.height = 480;
            shoot("opened-small");
            stage.width = 720;
            stage.height = 720;
            shoot("opened");
            fakeBuyCredit.lastError = "Server returned no URL";
            shoot("failed");
            fakeBuyCredit.lastError = "";
            fakeBalance.push(32.5, "32,50 €");
            // The new balance pops; the picture is taken once it is back at its size.
            const balance = child(page, "balanceLabel");
            tryVerify(() => balance.scale > 1);
            tryCompare(balance, "scale", 1);
            shoot("success");
        }
    }
}
