import QtQuick
import QtTest
import Zentaloop

// The dialler over a fake App: when a call may be placed and with what text, the keypad's
// clicks and holds, the backspace button, and the tariff line built from PriceVM's values.
Item {
    id: stage

    width: 720
    height: 720

    QtObject {
        id: fakeSip

        property var tones: []

        function playDtmfTone(digit) {
            tones = tones.concat([digit])
        }
    }

    QtObject {
        id: fakePrice

        property bool loading: false
        property bool hasResult: false
        property string country: ""
        property string priceCall: ""
        property string priceSms: ""
        property string passPrice: ""
        property bool passEnabled: false
        property var queries: []

        function setQuery(text) {
            queries = queries.concat([text])
        }
    }

    Component {
        id: callComponent

        QtObject {
            property int state: 4
            property var dtmf: []

            function sendDtmf(digits) {
                dtmf = dtmf.concat([digits])
                return true
            }
        }
    }

    Component {
        id: pageComponent

        DialerPage {
            width: stage.width
            height: stage.height
        }
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        property var page

        name: "DialerPage"
        when: windowShown

        function child(name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        function field() {
            return child("numberField")
        }

        function hold(item) {
            mousePress(item)
            wait(Qt.styleHints.mousePressAndHoldInterval + 200)
            mouseRelease(item)
        }

        function initTestCase() {
            App.sip = fakeSip
            App.price = fakePrice
        }

        function init() {
            Theme.mode = "light"
            Harness.setLanguage("en")
            App.auth.state = 3
            App.call.currentCall = null
            App.call.callError = ""
            App.call.unavailableReason = ""
            App.call.placedCalls = []
            App.call.typedNumber = ""
            fakeSip.tones = []
            fakePrice.queries = []
            fakePrice.loading = false
            fakePrice.hasResult = false
            fakePrice.country = ""
            fakePrice.priceCall = ""
            fakePrice.priceSms = ""
            fakePrice.passPrice = ""
            fakePrice.passEnabled = false
            page = createTemporaryObject(pageComponent, stage)
            verify(page)
        }

        function test_canCall_data() {
            return [
                { tag: "empty", text: "", enabled: false },
                { tag: "bare 00", text: "00", enabled: false },
                { tag: "plus, three digits and a space", text: "+33 4", enabled: false },
                { tag: "plus and four digits", text: "+3361", enabled: true },
                { tag: "digits in parentheses", text: "(12) 34", enabled: true },
                { tag: "only star and hash", text: "*#*#*#", enabled: false },
                { tag: "dots and dashes", text: "1.2-3", enabled: false },
                { tag: "four letters", text: "abcd", enabled: true },
                { tag: "not registered", text: "0033612345678", reason: "Not connected.", enabled: false }
            ]
        }

        function test_canCall(data) {
            App.call.unavailableReason = data.reason || ""
            field().text = data.text
            compare(child("callBtn").enabled, data.enabled)
            mouseClick(child("callBtn"))
            field().forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(App.call.placedCalls, data.enabled ? [data.text, data.text] : [])
        }

        // The field shows the view model's number, which goes when another account signs in.
        function test_theNumberIsTheViewModels() {
            field().text = "+33612345678"
            compare(App.call.typedNumber, "+33612345678")
            App.call.typedNumber = ""
            compare(field().text, "")
        }

        function test_canCallFollowsState() {
            field().text = "+33612345678"
            verify(child("callBtn").enabled)
            App.call.unavailableReason = "Not connected."
            verify(!child("callBtn").enabled)
            App.call.unavailableReason = ""
            verify(child("callBtn").enabled)
        }

        function test_returnPlacesTheRawText() {
            field().forceActiveFocus()
            for (const c of "+3 3 6123")
                keyClick(c === " " ? Qt.Key_Space : c)
            compare(field().text, "+3 3 6123")
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(App.call.placedCalls, [])
            keyClick(Qt.Key_Return)
            compare(App.call.placedCalls, ["+3 3 6123"])
        }

        function test_keyClick_data() {
            return [
                { tag: "no call", call: -1, dtmf: [] },
                { tag: "calling", call: 1, dtmf: [] },
                { tag: "connecting", call: 3, dtmf: [] },
                { tag: "confirmed", call: 4, dtmf: ["7", "*"] }
            ]
        }

        function test_keyClick(data) {
            const call = data.call >= 0 ? createTemporaryObject(callComponent, test, { state: data.call })
                                        : null
            App.call.currentCall = call
            mouseClick(child("key7"))
            mouseClick(child("key*"))
            compare(field().text, "7*")
            compare(fakeSip.tones, ["7", "*"])
            if (call)
                compare(call.dtmf, data.dtmf)
            compare(fakePrice.queries, ["7", "7*"])
        }

        function test_keyAppendsAtTheEnd() {
            field().text = "1234"
            field().cursorPosition = 1
            mouseClick(child("key9"))
            compare(field().text, "12349")
        }

        function test_holdOnZero_data() {
            return [
                { tag: "empty", start: "", after: "+" },
                { tag: "after digits", start: "33", after: "33+" }
            ]
        }

        function test_holdOnZero(data) {
            field().text = data.start
            fakePrice.queries = []
            hold(child("key0"))
            compare(field().text, data.after)
            compare(fakeSip.tones, [])
            compare(fakePrice.queries, [data.after])
            mouseClick(child("key0"))
            compare(field().text, data.after + "0")
        }

        function test_holdOnOtherKeysDoesNothing() {
            App.call.currentCall = createTemporaryObject(callComponent, test, { state: 4 })
            hold(child("key5"))
            compare(field().text, "")
            compare(fakeSip.tones, [])
            compare(App.call.currentCall.dtmf, [])
        }

        function test_backspace() {
            const button = child("backspaceBtn")
            verify(!button.visible)
            field().text = "0033612"
            verify(button.visible)
            fakePrice.queries = []
            mouseClick(button)
            compare(field().text, "003361")
            compare(fakePrice.queries, ["003361"])
            hold(button)
            compare(field().text, "")
            compare(fakePrice.queries, ["003361", ""])
            verify(!button.visible)
        }

        function test_tariff_data() {
            return [
                { tag: "pass", passEnabled: true, passPrice: "1.50 €", priceCall: "0.05 €", priceSms: "0.09 €",
                  summary: "Call 2 hours 1.50 €  \u00b7  Std 0.05 €  \u00b7  SMS 0.09 €" },
                { tag: "pass without standard price", passEnabled: true, passPrice: "1.50 €", priceCall: "",
                  priceSms: "", summary: "Call 2 hours 1.50 €" },
                { tag: "pass enabled, no pass price", passEnabled: true, passPrice: "", priceCall: "0.05 €",
                  priceSms: "0.09 €", summary: "Call 0.05 €  \u00b7  SMS 0.09 €" },
                { tag: "no pass", passEnabled: false, passPrice: "1.50 €", priceCall: "0.05 €", priceSms: "",
                  summary: "Call 0.05 €" },
                { tag: "sms only", passEnabled: false, passPrice: "", priceCall: "", priceSms: "0.09",
                  summary: "SMS 0.09" },
                { tag: "nothing", passEnabled: false, passPrice: "", priceCall: "", priceSms: "",
                  summary: "" }
            ]
        }

        function test_tariff(data) {
            fakePrice.country = "France"
            fakePrice.passEnabled = data.passEnabled
            fakePrice.passPrice = data.passPrice
            fakePrice.priceCall = data.priceCall
            fakePrice.priceSms = data.priceSms
            fakePrice.hasResult = true
            verify(child("tariffLine").visible)
            compare(child("countryLine").text, "France")
            compare(child("priceSummary").text, data.summary)
        }

        function test_tariffLineVisibility_data() {
            return [
                { tag: "nothing", loading: false, hasResult: false, line: false, result: false },
                { tag: "first lookup", loading: true, hasResult: false, line: true, result: false },
                { tag: "result", loading: false, hasResult: true, line: true, result: true },
                { tag: "new lookup over a result", loading: true, hasResult: true, line: true, result: true }
            ]
        }

        function test_tariffLineVisibility(data) {
            fakePrice.loading = data.loading
            fakePrice.hasResult = data.hasResult
            compare(child("tariffLine").visible, data.line)
            compare(child("priceCol").visible, data.result)
        }

        // Given the focus, the page hands it to the number field. The keypad is one stop of the
        // Tab chain: the arrow keys move between its keys, never off its edges, and Space or
        // Return presses the key as a click does.
        function test_keyboard() {
            page.forceActiveFocus()
            verify(field().activeFocus)
            for (const c of "0033612")
                keyClick(c)
            compare(chain.namesReached(test, page, 5).sort(), ["backspaceBtn", "callBtn", "key1", "numberField"])
            child("key1").forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(child("key1"), "focusMark").visible)
            const moves = [[Qt.Key_Left, "key1"], [Qt.Key_Up, "key1"], [Qt.Key_Right, "key2"],
                           [Qt.Key_Down, "key5"], [Qt.Key_Down, "key8"], [Qt.Key_Down, "key0"],
                           [Qt.Key_Down, "key0"], [Qt.Key_Right, "key#"], [Qt.Key_Right, "key#"]]
            for (const move of moves) {
                keyClick(move[0])
                verify(child(move[1]).activeFocus, move[1])
            }
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Return)
            compare(field().text, "0033612#9")
            compare(fakeSip.tones, ["#", "9"])
            // Tab leaves the keypad and comes back to the key last used.
            keyClick(Qt.Key_Tab)
            verify(child("callBtn").activeFocus)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(child("key9").activeFocus)
        }

        // The refusal is said at once, though the focus stays in the number field: each time it
        // comes, and a new refusal in its place too.
        function test_refusalAnnounced() {
            Harness.listenForAnnouncements()
            App.call.callError = "Not enough credit."
            App.call.callError = ""
            App.call.callError = "Not enough credit."
            App.call.callError = "Only numbers and addresses of rig.test can be called."
            const said = Harness.announcements()
            Harness.stopListening()
            App.call.callError = ""
            compare(said, ["Not enough credit.", "Not enough credit.",
                           "Only numbers and addresses of rig.test can be called."])
        }

        function test_refusedCallShowsWhy() {
            const line = child("callError")
            verify(!line.visible)
            App.call.callError = "Only numbers and addresses of <b>rig.test</b> can be called."
            verify(line.visible)
            compare(line.text, App.call.callError)
            compare(line.textFormat, Text.PlainText)
            App.call.callError = ""
            verify(!line.visible)
        }

        function test_french() {
            Harness.setLanguage("fr")
            compare(field().placeholderText, "Saisissez un numéro")
            compare(child("callBtn").text, "Appeler")
            fakePrice.passEnabled = true
            fakePrice.passPrice = "1,50 €"
            fakePrice.priceCall = "0,05 €"
            fakePrice.priceSms = "0,09 €"
            fakePrice.hasResult = true
            compare(child("priceSummary").text, "Appel 2 heures 1,50 €  \u00b7  Std 0,05 €  \u00b7  SMS 0,09 €")
            fakePrice.passEnabled = false
            compare(child("priceSummary").text, "Appeler 0,05 €  \u00b7  SMS 0,09 €")
        }

        function test_screenshots_data() {
            return [
                { tag: "light", mode: "light", language: "en" },
                { tag: "dark", mode: "dark", language: "en" },
                { tag: "french", mode: "light", language: "fr" }
            ]
        }

        function test_screenshots(data) {
            Theme.mode = data.mode
            Harness.setLanguage(data.language)
            App.call.unavailableReason = data.language === "fr"
                    ? "Non connecté au service d’appel."
                    : "Not connected to the call service."
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "empty") !== "")
            App.call.unavailableReason = ""
            field().text = "+33 6 12 34 56 78"
            fakePrice.country = "France"
            fakePrice.passEnabled = true
            fakePrice.passPrice = "1.50 €"
            fakePrice.priceCall = "0.05 €"
            fakePrice.priceSms = "0.09 €"
            fakePrice.hasResult = true
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "tariff") !== "")
        }
    }
}
