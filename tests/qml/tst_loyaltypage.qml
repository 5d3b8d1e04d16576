// harness: real-app
import QtQuick
import QtTest
import Zentaloop

PageStage {
    id: stage

    TabChain {
        id: chain
    }

    TestCase {
        id: testCase

        property var page: null
        property string email: ""

        function child(name, root) {
            const found = findChild(root ?? page, name)
            verify(found, "no item named " + name)
            return found
        }

        // Signs a new account in, then creates the page as the window would.
        function openFor(tag, fields) {
            email = Harness.createAccount(tag, fields)
            App.auth.login(email, "pw-" + tag)
            tryCompare(App.session, "authenticated", true, 15000)
            page = createTemporaryObject(pageComponent, stage)
        }

        function logRow(index) {
            const list = child("logsList")
            list.positionViewAtIndex(index, ListView.Contain)
            return child("logRow" + index, list)
        }

        name: "LoyaltyPage"
        when: windowShown

        Component {
            id: pageComponent

            LoyaltyPage {
                width: stage.width
                height: stage.height
            }
        }

        function cleanup() {
            App.auth.logout()
            Theme.mode = "auto"
            Harness.setLanguage("en")
        }

        function openWithHistory() {
            openFor("loyalty-page", {
                loyalty: { points: "120", expirationdate: "2027-03-31" },
                loyaltyLogs: [
                    { Datetime: "2026-12-01 10:00:00", pointsupdate: 5, reasonfr: "Bonus", reason: "Bonus" },
                    { Datetime: "2026-12-02 10:00:00", pointsupdate: "0", reasonfr: "", reason: "Nothing" },
                    { Datetime: "2026-12-03 10:00:00", pointsupdate: -3, reasonfr: "Appel", reason: "Call" },
                    { Datetime: "2026-12-04 10:00:00", pointsupdate: 12, reasonfr: "<b>Parrainage</b>", reason: "" }
                ]
            })
            tryCompare(child("logsList"), "count", 4)
        }

        // The page asks for the total and the history together, and both answers arrive.
        function test_bothRequestsAtCreation() {
            openWithHistory()
            tryCompare(child("pointsFigure"), "text", "120")
            tryCompare(App.loyalty, "loading", false)
            compare(child("expiryLine").visible, true)
            compare(child("expiryLine").text, "Expires on 2027-03-31")
            compare(child("emptyLog").visible, false)
        }

        function test_logRows() {
            openWithHistory()
            const expected = [
                { text: "+5", color: Theme.accentGreenText, band: false },
                { text: "0", color: Theme.accentGreenText, band: true },
                { text: "-3", color: Theme.accentRedText, band: false },
                { text: "+12", color: Theme.accentGreenText, band: true }
            ]
            for (let i = 0; i < expected.length; ++i) {
                const row = logRow(i)
                const change = child("pointsChange", row)
                compare(change.text, expected[i].text, "row " + i)
                compare(change.color, expected[i].color, "row " + i)
                compare(Qt.colorEqual(row.color, Theme.divider), expected[i].band, "row " + i)
            }
            const reason = child("logReason", logRow(3))
            compare(reason.textFormat, Text.PlainText)
            compare(reason.text, "<b>Parrainage</b>")
        }

        function test_emptyAccount() {
            openFor("loyalty-empty", { loyalty: {}, loyaltyLogs: [] })
            tryCompare(App.loyalty, "loading", false)
            compare(child("pointsFigure").text, "0")
            compare(child("expiryLine").visible, false)
            compare(child("logsList").count, 0)
            compare(child("emptyLog").visible, true)
        }

        function test_submitEnabled_data() {
            return [
                { tag: "empty", text: "", enabled: false },
                { tag: "starts with the at sign", text: "@friend.org", enabled: false },
                { tag: "nothing after the at sign", text: "a@", enabled: true },
                { tag: "blank before the at sign", text: " @friend.org", enabled: true },
                { tag: "no at sign", text: "friend.org", enabled: false },
                { tag: "address", text: "ann@friend.org", enabled: true }
            ]
        }

        function test_submitEnabled(data) {
            openFor("loyalty-button", {})
            child("sponsorField").text = data.text
            compare(child("submitButton").enabled, data.enabled)
        }

        function test_referral() {
            const sponsor = Harness.createAccount("loyalty-sponsor", {})
            openFor("loyalty-referral", {})
            const field = child("sponsorField")
            const result = child("referralResult")
            field.text = "nobody-" + sponsor
            mouseClick(child("submitButton"))
            tryCompare(result, "visible", true)
            compare(result.text, "Sponsor account not found")
            compare(result.color, Theme.accentRedText)
            const read = Harness.accessible(result)
            compare(read.role, Accessible.AlertMessage)
            compare(read.name, "Sponsor account not found")

            field.text = "  " + sponsor + " "
            mouseClick(child("submitButton"))
            compare(result.visible, false)
            compare(child("submitButton").text, "Submitting…")
            compare(field.enabled, false)
            tryCompare(result, "text", "Referral registered")
            compare(result.color, Theme.accentGreenText)
            compare(field.text, "  " + sponsor + " ")
            compare(child("submitButton").text, "Submit")
        }

        function test_keyboard() {
            openFor("loyalty-keys", {})
            child("sponsorField").text = "friend@example.test"
            child("backButton").forceActiveFocus(Qt.TabFocusReason)
            compare(chain.namesReached(testCase, page, 4).sort(), ["backButton", "sponsorField", "submitButton"])
        }

        // A history with rows is one Tab stop whose rows the arrows walk, each ringed and named
        // by what it shows; without rows (above) it is none.
        function test_logByKeyboard() {
            openWithHistory()
            child("sponsorField").text = "friend@example.test"
            child("backButton").forceActiveFocus(Qt.TabFocusReason)
            compare(chain.namesReached(testCase, page, 4).sort(),
                    ["backButton", "logRow0", "sponsorField", "submitButton"])
            const list = child("logsList")
            list.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_End)
            const row = logRow(3)
            verify(row.activeFocus)
            verify(child("focusMark", row).visible)
            compare(row.Accessible.name, "<b>Parrainage</b>, +12, " + row.datetime)
            compare(Harness.accessible(row).name, "<b>Parrainage</b>, +12, " + row.datetime)
        }

        function test_back() {
            openFor("loyalty-back", {})
            const spy = createTemporaryObject(spyComponent, stage, { target: page })
            mouseClick(child("backButton"))
            compare(spy.count, 1)
        }

        Component {
            id: spyComponent

            SignalSpy {
                signalName: "closed"
            }
        }

        function test_screenshots() {
            openWithHistory()
            child("sponsorField").text = "nobody@friend.org"
            mouseClick(child("submitButton"))
            tryCompare(child("referralResult"), "visible", true)
            for (const look of [["light", "en"], ["dark", "en"], ["light", "fr"], ["dark", "fr"]]) {
                Theme.mode = look[0]
                Harness.setLanguage(look[1])
                // Colours change with a short animation.
                wait(Theme.animMedium + 50)
                verify(Harness.screenshot(page, "page") !== "")
            }
        }
    }
}
