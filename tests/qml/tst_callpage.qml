import QtQuick
import QtTest
import Zentaloop

// The in-call screen over fake calls: its presentation by call state, its buttons and what
// they call, its derived texts, and that nothing it covers can be reached through it.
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
        id: fakeContacts

        property var names: ({})

        function displayNameFor(phone) {
            return names[phone] || ""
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

        function setQuery(text) {
        }
    }

    Component {
        id: callComponent

        FakeCall {}
    }

    Component {
        id: pageComponent

        CallPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: stackComponent

        // The dialler with the in-call layer over it, as the window stacks them.
        Item {
            property alias dialer: dialer
            property alias callPage: callPage

            DialerPage {
                id: dialer

                anchors.fill: parent
            }
            CallPage {
                id: callPage

                anchors.fill: parent
                z: 1000
                visible: call !== null
            }
        }
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        name: "CallPage"
        when: windowShown

        function makeCall(props) {
            return createTemporaryObject(callComponent, test, props || {})
        }

        function makePage(call) {
            const page = createTemporaryObject(pageComponent, stage, { call: call })
            verify(page)
            return page
        }

        function child(page, name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        function shown(page, name) {
            return child(page, name).visible
        }

        function initTestCase() {
            App.sip = fakeSip
            App.contacts = fakeContacts
            App.price = fakePrice
        }

        function init() {
            fakeSip.tones = []
            fakeContacts.names = {}
            Theme.mode = "light"
            Harness.setLanguage("en")
        }

        function test_presentation_data() {
            return [
                { tag: "calling", met: 1, now: 1, text: "Calling…", duration: false,
                  buttons: ["hangupBtn"], actions: [], volume: false },
                { tag: "outgoing remote ringing", met: 1, now: 3, text: "Connecting…", duration: false,
                  buttons: ["hangupBtn"], actions: ["muteBtn", "keypadBtn"], volume: false },
                { tag: "outgoing met early", met: 3, now: 3, text: "Connecting…", duration: false,
                  buttons: ["hangupBtn"], actions: ["muteBtn", "keypadBtn"], volume: false },
                { tag: "confirmed", met: 1, now: 4, text: "In call", duration: true,
                  buttons: ["hangupBtn"], actions: ["muteBtn", "holdBtn", "keypadBtn", "statsBtn"],
                  volume: true },
                { tag: "incoming ringing", met: 2, now: 2, text: "Incoming call", duration: false,
                  buttons: ["declineBtn", "acceptBtn"], actions: [], volume: false },
                { tag: "incoming after its 180", met: 2, now: 3, text: "Incoming call", duration: false,
                  buttons: ["declineBtn", "acceptBtn"], actions: [], volume: false },
                { tag: "disconnected", met: 1, now: 5, text: "Disconnected", duration: false,
                  buttons: ["hangupBtn"], actions: [], volume: false },
                { tag: "idle", met: 1, now: 0, text: "", duration: false,
                  buttons: ["hangupBtn"], actions: [], volume: false }
            ]
        }

        function test_presentation(data) {
            const call = makeCall({ state: data.met })
            const page = makePage(call)
            call.state = data.now
            compare(child(page, "stateLine").text, data.text)
            compare(shown(page, "durationLine"), data.duration)
            compare(shown(page, "volumeRow"), data.volume)
            for (const name of ["hangupBtn", "declineBtn", "acceptBtn"])
                compare(shown(page, name), data.buttons.indexOf(name) >= 0, name)
            compare(shown(page, "actionRow"), data.actions.length > 0)
            for (const name of ["muteBtn", "holdBtn", "keypadBtn", "statsBtn"])
                compare(shown(page, name), data.actions.indexOf(name) >= 0, name)
            compare(shown(page, "statsPanel"), false)
        }

        function test_noCall() {
            const page = makePage(null)
            compare(page.stateText(), "Call ended")
            compare(child(page, "nameLine").text, "")
            compare(child(page, "avatarLetter").text, "?")
            verify(shown(page, "hangupBtn"))
            mouseClick(child(page, "hangupBtn"))
        }

        function test_accept() {
            const call = makeCall({ state: 2 })
            const page = makePage(call)
            call.state = 3
            verify(page.isIncoming)
            mouseClick(child(page, "acceptBtn"))
            compare(call.answers, 1)
            verify(page.startedAsOutgoing)
            compare(child(page, "stateLine").text, "Connecting…")
            verify(shown(page, "muteBtn") && shown(page, "keypadBtn") && shown(page, "hangupBtn"))
            verify(!shown(page, "acceptBtn") && !shown(page, "declineBtn"))
            call.state = 4
            compare(child(page, "stateLine").text, "In call")
        }

        function test_acceptRefused() {
            const call = makeCall({ state: 2, answerResult: false })
            const page = makePage(call)
            mouseClick(child(page, "acceptBtn"))
            compare(call.answers, 1)
            verify(!page.startedAsOutgoing)
            verify(shown(page, "acceptBtn") && shown(page, "declineBtn"))
            mouseClick(child(page, "declineBtn"))
            compare(call.hangups, 1)
        }

        function test_nextIncomingAfterAnAcceptedOne() {
            const first = makeCall({ state: 2 })
            const page = makePage(first)
            mouseClick(child(page, "acceptBtn"))
            first.state = 4
            page.call = null
            page.call = makeCall({ state: 2 })
            verify(page.isIncoming)
            verify(shown(page, "acceptBtn") && shown(page, "declineBtn"))
        }

        function test_hangup_data() {
            return [
                { tag: "calling", state: 1, hangups: 1 },
                { tag: "connecting", state: 3, hangups: 1 },
                { tag: "confirmed", state: 4, hangups: 1 },
                { tag: "disconnected", state: 5, hangups: 0 }
            ]
        }

        function test_hangup(data) {
            const call = makeCall({ state: 1 })
            const page = makePage(call)
            call.state = data.state
            mouseClick(child(page, "hangupBtn"))
            compare(call.hangups, data.hangups)
        }

        // With a screen reader already listening when the call screen is made, Mute still reads
        // as a toggle whose state is the microphone's.
        function test_muteToggleWithAReaderListening() {
            Harness.listenForAnnouncements()
            const call = makeCall({ state: 4 })
            const page = makePage(call)
            const mute = child(page, "muteBtn")
            const read = [mute.Accessible.checkable, mute.Accessible.checked]
            call.muted = true
            read.push(mute.Accessible.checked)
            mouseClick(mute)
            read.push(mute.Accessible.checked, call.muted)
            // A microphone that cannot be muted: the toggle stays as the microphone is.
            call.muteResult = false
            mouseClick(mute)
            read.push(mute.checked, mute.Accessible.checked, call.muted)
            Harness.stopListening()
            compare(read, [true, false, true, false, false, false, false, false])
        }

        function test_toggles() {
            const call = makeCall({ state: 4 })
            const page = makePage(call)
            const mute = child(page, "muteBtn")
            const hold = child(page, "holdBtn")
            compare(mute.label, "Mute")
            mouseClick(mute)
            verify(call.muted)
            compare(mute.label, "Unmute")
            mouseClick(mute)
            verify(!call.muted)

            // Muted elsewhere than by the button: the button and a screen reader follow.
            call.muted = true
            compare(mute.label, "Unmute")
            verify(mute.Accessible.checkable)
            verify(mute.Accessible.checked)
            call.muted = false
            compare(mute.label, "Mute")
            verify(!mute.Accessible.checked)

            compare(hold.label, "Hold")
            mouseClick(hold)
            compare(call.holds, 1)
            compare(hold.label, "Resume")
            compare(child(page, "stateLine").text, "On hold")
            mouseClick(hold)
            compare(call.resumes, 1)
            compare(hold.label, "Hold")
            compare(child(page, "stateLine").text, "In call")

            const stats = child(page, "statsBtn")
            mouseClick(stats)
            verify(shown(page, "statsPanel"))
            compare(stats.label, "Hide stats")
            mouseClick(stats)
            verify(!shown(page, "statsPanel"))
        }

        function test_volume_data() {
            return [
                { tag: "up", start: 100, button: "volumeUpBtn", label: "Volume 110%" },
                { tag: "down", start: 100, button: "volumeDownBtn", label: "Volume 90%" },
                { tag: "stage", start: 200, button: "volumeUpBtn", label: "Volume 200%" },
                { tag: "bottom", start: 0, button: "volumeDownBtn", label: "Volume 0%" }
            ]
        }

        function test_volume(data) {
            const call = makeCall({ state: 4, volume: data.start })
            const page = makePage(call)
            mouseClick(child(page, data.button))
            compare(child(page, "volumeLabel").text, data.label)
        }

        function test_duration_data() {
            return [
                { tag: "zero", s: 0, text: "00:00" },
                { tag: "negative", s: -3, text: "00:00" },
                { tag: "59", s: 59, text: "00:59" },
                { tag: "60", s: 60, text: "01:00" },
                { tag: "3599", s: 3599, text: "59:59" },
                { tag: "3600", s: 3600, text: "60:00" },
                { tag: "6000", s: 6000, text: "100:00" }
            ]
        }

        function test_duration(data) {
            const call = makeCall({ state: 4, durationSec: data.s })
            const page = makePage(call)
            compare(child(page, "durationLine").text, data.text)
        }

        function test_identity_data() {
            return [
                { tag: "number", uri: "sip:0033612345678@rig.test", contacts: {},
                  name: "0033612345678", number: false, letter: "0" },
                { tag: "plus number", uri: "<sip:+33612345678@rig.test>", contacts: {},
                  name: "+33612345678", number: false, letter: "+" },
                { tag: "display name", uri: "\"Alice\" <sip:alice@rig.test>", contacts: {},
                  name: "alice", number: false, letter: "A" },
                { tag: "no at after colon", uri: "tel:+33612345678", contacts: {},
                  name: "tel:+33612345678", number: false, letter: "T" },
                { tag: "empty", uri: "", contacts: {}, name: "", number: false, letter: "?" },
                { tag: "contact", uri: "sip:0033612345678@rig.test",
                  contacts: { "0033612345678": "Zoé Martin" },
                  name: "Zoé Martin", number: true, letter: "Z" },
                { tag: "contact starting with digits", uri: "sip:0033612345678@rig.test",
                  contacts: { "0033612345678": "2nd office" },
                  name: "2nd office", number: true, letter: "N" }
            ]
        }

        function test_identity(data) {
            fakeContacts.names = data.contacts
            const page = makePage(makeCall({ state: 1, remoteUri: data.uri }))
            compare(child(page, "nameLine").text, data.name)
            compare(shown(page, "numberLine"), data.number)
            if (data.number)
                compare(child(page, "numberLine").text, page.remoteLabel())
            compare(child(page, "avatarLetter").text, data.letter)
        }

        function test_markupInNamesStaysText() {
            const uri = "<img src='http://127.0.0.1:9/x.png'> <sip:<b>bob</b>@rig.test>"
            const page = makePage(makeCall({ state: 2, remoteUri: uri }))
            const name = child(page, "nameLine")
            compare(name.textFormat, Text.PlainText)
            compare(child(page, "numberLine").textFormat, Text.PlainText)
            compare(child(page, "avatarLetter").textFormat, Text.PlainText)
        }

        function test_contactLookedUpOnUriChangeOnly() {
            const call = makeCall({ state: 1, remoteUri: "sip:0033612345678@rig.test" })
            const page = makePage(call)
            compare(child(page, "nameLine").text, "0033612345678")
            fakeContacts.names = { "0033612345678": "Zoé Martin" }
            compare(child(page, "nameLine").text, "0033612345678")
            call.remoteUri = "<sip:0033612345678@rig.test>"
            compare(child(page, "nameLine").text, "Zoé Martin")
        }

        function test_stats_data() {
            return [
                { tag: "good", score: 5, lit: 5, colour: Theme.accentGreen, loss: 0, lossText: "0.00 %",
                  codec: "opus/48000", codecText: "opus/48000" },
                { tag: "fair", score: 3, lit: 3, colour: Theme.accentOrange, loss: 2.5, lossText: "2.50 %",
                  codec: "", codecText: "\u2014" },
                { tag: "poor", score: 2, lit: 2, colour: Theme.accentRed, loss: 7.125, lossText: "7.13 %",
                  codec: "PCMA/8000", codecText: "PCMA/8000" }
            ]
        }

        function test_stats(data) {
            const call = makeCall({ state: 4, qualityScore: data.score, packetLossPercent: data.loss,
                                    codec: data.codec, jitterMs: 12, rttMs: 48 })
            const page = makePage(call)
            mouseClick(child(page, "statsBtn"))
            for (let i = 0; i < 5; ++i) {
                const dot = child(page, "qualityDot" + i)
                verify(Qt.colorEqual(dot.color, data.colour) === (i < data.lit), "dot " + i)
            }
            // The dots' colours say the score; their name says it in words.
            compare(child(page, "qualityDots").Accessible.name, "Quality " + data.score + " of 5")
            compare(child(page, "codecValue").text, data.codecText)
            compare(child(page, "jitterValue").text, "12 ms")
            compare(child(page, "rttValue").text, "48 ms")
            compare(child(page, "lossValue").text, data.lossText)
        }

        // Before anything has measured the call there are no figures: no score, no zeros.
        function test_statsBeforeAnyFigure() {
            const page = makePage(makeCall({ state: 4, qualityScore: 0, packetLossPercent: -1,
                                             jitterMs: -1, rttMs: -1 }))
            mouseClick(child(page, "statsBtn"))
            verify(!child(page, "qualityDots").visible)
            verify(child(page, "qualityPending").visible)
            compare(child(page, "qualityPending").text, "No figures yet")
            compare(child(page, "jitterValue").text, "\u2014")
            compare(child(page, "rttValue").text, "\u2014")
            compare(child(page, "lossValue").text, "\u2014")
        }

        // The line that says the far end has gone quiet and the call will end by itself, and
        // the one that says a far end whose silence ends nothing is being asked whether it is
        // still there.
        function test_silence_data() {
            return [
                { tag: "sound arrives", state: 4, silent: 0, shown: false },
                { tag: "a pause", state: 4, silent: 9, shown: false },
                { tag: "quiet for a while", state: 4, silent: 12, shown: true,
                  text: "No sound from the other side for 12 s. The call will end at 30 s." },
                { tag: "not connected yet", state: 3, silent: 12, shown: false },
                { tag: "asked at the SIP level", state: 4, silent: 0, asking: true, shown: false,
                  checking: true },
                { tag: "asked, not connected any more", state: 5, silent: 0, asking: true,
                  shown: false }
            ]
        }

        function test_silence(data) {
            const call = makeCall({ state: data.state, noMediaSec: data.silent,
                                    askingFarEnd: !!data.asking })
            const page = makePage(call)
            compare(shown(page, "silenceLine"), data.shown)
            if (data.shown)
                compare(child(page, "silenceLine").text, data.text)
            compare(shown(page, "checkingLine"), !!data.checking)
            if (data.checking)
                compare(child(page, "checkingLine").text, "Checking the connection…")
        }

        // A hold or resume the far end refused: the call stays as it was, and the page says so.
        function test_holdFailure_data() {
            return [
                { tag: "none", failure: 0, onHold: false, shown: false },
                { tag: "hold refused", failure: 1, onHold: false, shown: true,
                  text: "The call could not be put on hold.", button: "Hold", state: "In call" },
                { tag: "resume refused", failure: 2, onHold: true, shown: true,
                  text: "The call could not be resumed.", button: "Resume", state: "On hold" }
            ]
        }

        // A screen reader is told each change of the call's state and each failure as it comes,
        // wherever the focus is, once, in the window's language.
        function test_announced_data() {
            return [
                { tag: "going out, answered, held, resumed", language: "en", incoming: false,
                  steps: [{ state: 2 }, { state: 3 }, { state: 4 }, { onHold: true }, { onHold: false },
                          { state: 5 }],
                  said: ["Calling…", "Ringing…", "Connecting…", "In call", "On hold", "In call", "Disconnected"] },
                { tag: "hold and resume refused, the far end asked", language: "en", incoming: false,
                  steps: [{ state: 4 }, { holdFailure: 1 }, { holdFailure: 0 }, { askingFarEnd: true },
                          { holdFailure: 2 }],
                  said: ["Calling…", "In call", "The call could not be put on hold.", "Checking the connection…",
                         "The call could not be resumed."] },
                { tag: "the far end silent, counted, then heard again", language: "en", incoming: false,
                  steps: [{ state: 4 }, { noMediaSec: 10 }, { noMediaSec: 11 }, { noMediaSec: 12 },
                          { noMediaSec: 0 }, { noMediaSec: 10 }],
                  said: ["Calling…", "In call", "No sound from the other side for 10 s. The call will end at 30 s.",
                         "No sound from the other side for 10 s. The call will end at 30 s."] },
                { tag: "coming in, in French", language: "fr", incoming: true,
                  steps: [{ state: 3 }, { state: 4 }, { onHold: true }],
                  said: ["Appel entrant", "En communication", "Appel en attente"] }
            ]
        }

        function test_announced(data) {
            Harness.setLanguage(data.language)
            Harness.listenForAnnouncements()
            const call = makeCall({ state: data.incoming ? 2 : 1 })
            makePage(call)
            for (const step of data.steps) {
                for (const key in step)
                    call[key] = step[key]
            }
            const said = Harness.announcements()
            Harness.stopListening()
            Harness.setLanguage("en")
            compare(said, data.said)
        }

        function test_holdFailure(data) {
            const call = makeCall({ state: 4, holdFailure: data.failure })
            // Given at creation, "onHold" would read as a signal handler.
            call.onHold = data.onHold
            const page = makePage(call)
            compare(shown(page, "holdFailureLine"), data.shown)
            if (!data.shown)
                return
            compare(child(page, "holdFailureLine").text, data.text)
            compare(child(page, "holdBtn").label, data.button)
            compare(child(page, "stateLine").text, data.state)
            call.holdFailure = 0
            verify(!shown(page, "holdFailureLine"))
        }

        // A colour painted with its alpha over an opaque one.
        function over(top, under) {
            return Qt.rgba(top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
                           top.b * top.a + under.b * (1 - top.a), 1)
        }

        function test_unlitDotsRead_data() {
            return [
                { tag: "light", mode: "light" },
                { tag: "dark", mode: "dark" }
            ]
        }

        function test_unlitDotsRead(data) {
            Theme.mode = data.mode
            const page = makePage(makeCall({ state: 4, qualityScore: 3 }))
            mouseClick(child(page, "statsBtn"))
            const unlit = child(page, "qualityDot4").color
            if (Theme.dark)
                verify(Qt.colorEqual(unlit, Qt.rgba(1, 1, 1, 0.18)))
            // Against both ends of the background gradient, through the panel's veil.
            for (const back of [Theme.callBgTop, Theme.callBgBottom]) {
                const panel = over(Theme.callOverlay, back)
                const dot = over(unlit, panel)
                const difference = Math.max(Math.abs(dot.r - panel.r), Math.abs(dot.g - panel.g),
                                            Math.abs(dot.b - panel.b))
                verify(difference > 0.12, "unlit dot " + dot + " on " + panel)
            }
        }

        function test_keypad() {
            const call = makeCall({ state: 2 })
            const page = makePage(call)
            const pad = child(page, "dtmfPad")
            verify(!pad.visible)
            mouseClick(child(page, "acceptBtn"))
            call.state = 4
            const toggle = child(page, "keypadBtn")
            mouseClick(toggle)
            verify(pad.visible)
            compare(toggle.label, "Hide keypad")
            mouseClick(child(page, "dtmf7"))
            mouseClick(child(page, "dtmf#"))
            compare(call.dtmf, ["7", "#"])
            compare(fakeSip.tones, ["7", "#"])
        }

        // A call that comes in after one with its keypad and statistics open opens clean, the
        // keyboard on Decline; Accept by keyboard leaves it on Hang up until Mute shows.
        function test_nextCallOpensClean() {
            const page = makePage(makeCall({ state: 4 }))
            mouseClick(child(page, "keypadBtn"))
            mouseClick(child(page, "statsBtn"))
            child(page, "dtmf5").forceActiveFocus(Qt.TabFocusReason)
            const next = makeCall({ state: 2 })
            page.call = next
            verify(!shown(page, "dtmfPad"))
            verify(!page.showStats)
            tryVerify(() => child(page, "declineBtn").activeFocus, 5000, "the focus is on Decline")
            next.state = 4
            verify(!shown(page, "statsPanel"))
            child(page, "muteBtn").forceActiveFocus(Qt.TabFocusReason)

            const third = makeCall({ state: 2 })
            page.call = third
            tryVerify(() => child(page, "declineBtn").activeFocus, 5000, "the focus is on Decline")
            keyClick(Qt.Key_Tab)
            verify(child(page, "acceptBtn").activeFocus, "the focus is on " + page.Window.activeFocusItem)
            keyClick(Qt.Key_Space)
            compare(third.answers, 1)
            verify(child(page, "hangupBtn").activeFocus, "the focus is on " + page.Window.activeFocusItem)
            third.state = 3
            verify(child(page, "muteBtn").activeFocus, "the focus is on " + page.Window.activeFocusItem)
            verify(findChild(child(page, "muteBtn"), "focusMark").visible)
        }

        // The open keypad is one Tab stop: the arrows move between its keys, and Tab comes back
        // to the key last used.
        function test_keypadIsOneTabStop() {
            const call = makeCall({ state: 4 })
            const page = makePage(call)
            mouseClick(child(page, "keypadBtn"))
            child(page, "dtmf1").forceActiveFocus(Qt.TabFocusReason)
            const moves = [[Qt.Key_Right, "dtmf2"], [Qt.Key_Down, "dtmf5"], [Qt.Key_Down, "dtmf8"],
                           [Qt.Key_Down, "dtmf0"], [Qt.Key_Down, "dtmf0"], [Qt.Key_Left, "dtmf*"],
                           [Qt.Key_Left, "dtmf*"], [Qt.Key_Up, "dtmf7"]]
            for (const [key, name] of moves) {
                keyClick(key)
                verify(child(page, name).activeFocus, "after " + key + " the focus is on "
                       + page.Window.activeFocusItem)
            }
            keyClick(Qt.Key_Space)
            compare(call.dtmf, ["7"])
            keyClick(Qt.Key_Tab)
            verify(!child(page, "dtmfPad").activeFocus)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            verify(child(page, "dtmf7").activeFocus, "back on " + page.Window.activeFocusItem)
        }

        function test_hangupInsideWithKeypadOpen_data() {
            return [
                { tag: "design window", size: 720, scrolls: false },
                { tag: "smallest window", size: 480, scrolls: true }
            ]
        }

        function test_hangupInsideWithKeypadOpen(data) {
            const page = makePage(makeCall({ state: 4 }))
            page.width = data.size
            page.height = data.size
            mouseClick(child(page, "keypadBtn"))
            verify(child(page, "dtmfPad").visible)
            Harness.waitForFrame(page)
            const hangup = child(page, "hangupBtn")
            const box = hangup.mapToItem(page, 0, 0, hangup.width, hangup.height)
            compare(box.height, hangup.implicitHeight)
            // Whole, and with the bottom gap kept beneath it.
            verify(box.y >= 0 && box.y + box.height <= page.height - Theme.spacingXxl,
                   "Hang up spans " + box.y + ".." + (box.y + box.height) + " of " + page.height)
            // The design window shows all of it at once; a smaller one scrolls what lies above Hang up.
            compare(child(page, "callBody").interactive, data.scrolls)
        }

        function test_backgroundShieldsTheDialler() {
            const stack = createTemporaryObject(stackComponent, stage, { width: stage.width, height: stage.height })
            const dialer = stack.dialer
            const field = findChild(dialer, "numberField")
            const key = findChild(dialer, "key5")
            field.forceActiveFocus()
            verify(field.activeFocus)

            stack.callPage.call = makeCall({ state: 4 })
            verify(stack.callPage.visible)
            verify(!field.activeFocus)

            const spot = key.mapToItem(stack, key.width / 2, key.height / 2)
            mouseClick(stack, spot.x, spot.y)
            mousePress(stack, spot.x, spot.y)
            wait(1000)
            mouseRelease(stack, spot.x, spot.y)
            mouseWheel(stack, spot.x, spot.y, 0, -120)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_Return)
            compare(field.text, "")
            compare(fakeSip.tones, [])
        }

        // Tab reaches every button the screen shows, the keypad once it is open (one stop), and
        // Space presses the one with the focus, which shows its ring.
        function test_keyboard_data() {
            return [
                { tag: "incoming", state: 2, keypad: false, names: ["acceptBtn", "declineBtn"] },
                { tag: "connected", state: 4, keypad: false,
                  names: ["hangupBtn", "holdBtn", "keypadBtn", "muteBtn", "statsBtn", "volumeDownBtn",
                          "volumeUpBtn"] },
                { tag: "connected, keypad open", state: 4, keypad: true,
                  names: ["dtmf1", "hangupBtn", "holdBtn", "keypadBtn", "muteBtn", "statsBtn",
                          "volumeDownBtn", "volumeUpBtn"] }
            ]
        }

        function test_keyboard(data) {
            const call = makeCall({ state: data.state })
            const page = makePage(call)
            if (data.keypad)
                mouseClick(child(page, "keypadBtn"))
            page.forceActiveFocus()
            compare(chain.namesReached(test, page, data.names.length + 1).sort(), data.names.sort())
            if (data.state !== 4)
                return
            child(page, "muteBtn").forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(child(page, "muteBtn"), "focusMark").visible)
            keyClick(Qt.Key_Space)
            verify(call.muted)
        }

        // The part of the body inside the scrolling viewport, in the body's own coordinates.
        function inSight(page, name) {
            const body = child(page, "callBody")
            const item = child(page, name)
            const box = item.mapToItem(body, 0, 0, item.width, item.height)
            return box.y >= 0 && box.y + box.height <= body.height
        }

        // With keypad and statistics open the body is taller than the 720 window: what was just
        // opened comes into sight, and the keyboard scrolls the rest in.
        function test_tallBodyScrollsIntoSight() {
            const page = makePage(makeCall({ state: 4, noMediaSec: 12 }))
            mouseClick(child(page, "keypadBtn"))
            mouseClick(child(page, "statsBtn"))
            const body = child(page, "callBody")
            tryVerify(() => body.contentHeight > body.height, 5000, "the body scrolls")
            tryVerify(() => inSight(page, "statsPanel"), 5000,
                      "the statistics just opened are in sight, at " + body.contentY)
            const hangup = child(page, "hangupBtn")
            verify(hangup.mapToItem(page, 0, hangup.height).y <= page.height, "Hang up stays in view")

            page.forceActiveFocus()
            keyClick(Qt.Key_PageUp)
            compare(body.contentY, 0)
            verify(inSight(page, "avatar"), "the avatar shows whole at the top")
            verify(!inSight(page, "statsPanel"))
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_PageDown)
            compare(body.contentY, body.contentHeight - body.height)
            verify(inSight(page, "statsPanel"))
            const bottom = body.contentY
            keyClick(Qt.Key_Up)
            verify(body.contentY < bottom, "Up scrolls back, to " + body.contentY)
        }

        function test_french() {
            Harness.setLanguage("fr")
            const call = makeCall({ state: 4, volume: 110 })
            const page = makePage(call)
            compare(child(page, "stateLine").text, "En communication")
            compare(child(page, "muteBtn").label, "Muet")
            compare(child(page, "qualityDots").Accessible.name, "Qualité 5 sur 5")
            compare(child(page, "hangupBtn").text, "Raccrocher")
            // The decimal comma, and no line break before %.
            compare(child(page, "volumeLabel").text, "Volume 110\u00a0%")
            call.packetLossPercent = 2.5
            compare(child(page, "lossValue").text, "2,50\u00a0%")
            call.noMediaSec = 12
            compare(child(page, "silenceLine").text,
                    "Aucun son de votre correspondant depuis 12 s. L’appel sera coupé à 30 s.")
            call.noMediaSec = 0
            call.askingFarEnd = true
            compare(child(page, "checkingLine").text, "Vérification de la connexion…")
            call.onHold = true
            compare(child(page, "stateLine").text, "Appel en attente")
            call.holdFailure = 2
            compare(child(page, "holdFailureLine").text, "L’appel n’a pas pu être repris.")
            call.state = 5
            compare(child(page, "stateLine").text, "Déconnecté")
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
            fakeContacts.names = { "0033612345678": "Zoé Martin" }
            const incoming = makePage(makeCall({ state: 2 }))
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(incoming, "incoming") !== "")
            incoming.destroy()

            const call = makeCall({ state: 4, durationSec: 754, codec: "opus/48000", jitterMs: 12,
                                    rttMs: 48, packetLossPercent: 0.4, qualityScore: 4 })
            const page = makePage(call)
            mouseClick(child(page, "statsBtn"))
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "in-call-stats") !== "")
            mouseClick(child(page, "statsBtn"))
            mouseClick(child(page, "keypadBtn"))
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "in-call-keypad") !== "")
            page.width = 480
            page.height = 480
            verify(Harness.screenshot(page, "in-call-keypad-small") !== "")
            page.destroy()

            const silent = makePage(makeCall({ state: 4, durationSec: 754, codec: "opus/48000",
                                               jitterMs: 12, rttMs: 48, packetLossPercent: 100,
                                               qualityScore: 1, noMediaSec: 17 }))
            mouseClick(child(silent, "statsBtn"))
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(silent, "in-call-silent") !== "")
            silent.destroy()

            // Held, the resume refused and the far end quiet, at the small size: both notices fit.
            const heldCall = makeCall({ state: 4, durationSec: 754, holdFailure: 2, noMediaSec: 24 })
            heldCall.onHold = true
            const held = makePage(heldCall)
            held.width = 480
            held.height = 480
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(held, "in-call-resume-refused-small") !== "")
            held.destroy()

            // The far end is being asked whether it is still there, at the small size.
            const asked = makePage(makeCall({ state: 4, durationSec: 754, askingFarEnd: true }))
            asked.width = 480
            asked.height = 480
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(asked, "in-call-checking-small") !== "")
        }
    }
}
