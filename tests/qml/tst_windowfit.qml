// harness: real-app
import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// Every page, layer and dialog of the window, at the window's two sizes (720 × 720 and the
// 480 × 480 of a small desktop) and in English and French, with long inputs: a 40-character
// e-mail address, 30-digit numbers, a long SMS. Each is inspected item by item (boxes leaving
// the window or what their ancestors show, texts cut or shortened, fields narrower than their
// text, controls drawn over each other) and shot into build/screenshots/tst_windowfit-*.
// The pages whose layout follows the height (the dialler, the call screen, the top-up
// confirmation, caller ID) are also inspected at sizes a window manager may clamp the window
// to, and walked by Tab: the control with the focus always shows whole. In each palette the
// contrast of every enabled text in the palette's text colours, in the accents' colours (links,
// selected entries, success, warnings, errors) and in white on a saturated fill is measured on
// the rendered pixels.
Item {
    id: stage

    readonly property var sizes: [[720, 720], [480, 480]]
    // The two sizes and heights between them, where a layout made for one end may not hold.
    readonly property var allSizes: [[720, 720], [720, 660], [720, 620], [720, 580], [600, 540], [480, 480]]
    // English on the light palette, French on the dark one: both palettes get shot.
    readonly property var languages: [{ code: "en", mode: "light" }, { code: "fr", mode: "dark" }]
    // Texts shortened by design, whose full text the user reaches another way: the addresses
    // of the top bar and the rail's chip (the chip's tool tip), the action sheet's name and
    // number (the row they came from), a long SMS (its row's Show more).
    readonly property var elidedByDesign: ["topBarEmail", "chipEmail", "nameLabel", "phoneLabel",
                                           "messageBody"]
    readonly property string longNumber: "123456789012345678901234567890"
    readonly property string longSms: "This message is long on purpose. ".repeat(18)

    width: 720
    height: 720

    Component {
        id: mainComponent

        Main {}
    }

    // A page the window does not lead to, or that needs a call, in a window of its own.
    Component {
        id: pageWindow

        Window {
            property alias page: loader.item
            property alias source: loader.sourceComponent

            visible: true
            color: Theme.background
            // As the program's window maps it.
            palette.base: Theme.surface
            palette.text: Theme.text
            palette.placeholderText: Theme.textDim

            Loader {
                id: loader

                anchors.fill: parent
            }
        }
    }

    Component {
        id: callPageComponent

        CallPage {}
    }

    Component {
        id: loyaltyPageComponent

        LoyaltyPage {}
    }

    Component {
        id: callComponent

        FakeCall {
            remoteUri: "sip:" + stage.longNumber + "@rig.test"
            codec: "opus/48000/2"
            jitterMs: 12
            rttMs: 48
            packetLossPercent: 1.25
            qualityScore: 3
            noMediaSec: 12
        }
    }

    TestCase {
        id: test

        property var window: null
        property string email: ""
        property var faults: []

        function settle(win) {
            const root = win.contentItem
            for (let i = 0; i < 3; ++i) {
                waitForItemPolished(root)
                Harness.waitForFrame(root)
            }
        }

        function resize(win, size) {
            const [width, height] = size
            win.minimumWidth = 0
            win.minimumHeight = 0
            win.maximumWidth = 10000
            win.maximumHeight = 10000
            win.width = width
            win.height = height
            win.minimumWidth = width
            win.minimumHeight = height
            win.maximumWidth = width
            win.maximumHeight = height
            tryVerify(() => win.contentItem.width === width && win.contentItem.height === height, 5000,
                      "the window is " + width + " × " + height)
        }

        // Inspects what shows at each size in each language; items() gives the items to walk,
        // prepare() (if given) sets the scene up again once the language has changed, sizes (if
        // given) replaces the window's two sizes, and walk (if given, { from: item, keys: [key…] })
        // puts the focus on an item and presses the keys from there: the control with the focus
        // must show whole after each.
        function inspect(win, scene, items, prepare, sizes, walk) {
            for (const size of sizes || stage.sizes) {
                resize(win, size)
                for (const language of stage.languages) {
                    Harness.setLanguage(language.code)
                    Theme.mode = language.mode
                    if (prepare)
                        prepare()
                    settle(win)
                    const where = scene + " at " + size[0] + " × " + size[1] + " in " + language.code + ": "
                    for (const item of items()) {
                        for (const fault of Harness.layoutFaults(item, stage.elidedByDesign))
                            faults.push(where + fault)
                        // Colours do not change with the size: measured once per palette.
                        if (size === (sizes || stage.sizes)[0]) {
                            for (const fault of contrastFaults(item))
                                faults.push(where + "contrast: " + fault)
                        }
                    }
                    if (walk) {
                        win.requestActivate()
                        tryVerify(() => win.active, 5000, "the window is active")
                        walk.from.forceActiveFocus(Qt.TabFocusReason)
                        for (let step = 0; step <= walk.keys.length; ++step) {
                            if (step > 0)
                                keyClick(walk.keys[step - 1])
                            settle(win)
                            const fault = Harness.focusFault(win)
                            if (fault !== "")
                                faults.push(where + "key " + step + ": " + fault)
                        }
                    }
                    const name = scene + "-" + (size[0] === size[1] ? size[0] : size[0] + "x" + size[1])
                    verify(Harness.screenshot(win.contentItem, name) !== "")
                }
            }
        }

        // What every text shown lacks in contrast, once colours have finished fading to the
        // palette and a dialog has finished appearing: a text left in the other palette's colour
        // (a dialog kept open across the switch) as much as a colour badly chosen.
        function contrastFaults(item) {
            let found = []
            for (let attempt = 0; attempt < 20; ++attempt) {
                found = Harness.contrastFaults(item)
                if (found.length === 0)
                    break
                wait(50)
            }
            return found
        }

        function child(root, name) {
            const found = findChild(root, name)
            verify(found, "no item named " + name)
            return found
        }

        function part(name) {
            return child(window.contentItem, name)
        }

        function overlay() {
            return window.Overlay.overlay
        }

        function createWindow(seen) {
            compare(App.settingsFile.damagedPath, "", "the settings notice would cover the window")
            Harness.setStoredValue("onboarding/seenEmails", seen)
            Harness.setStoredValue("ui/lastPageIndex", 0)
            window = createTemporaryObject(mainComponent, null)
            verify(window)
            tryVerify(() => window.layersBuilt, 5000, "the window built its layers")
        }

        function signIn() {
            // 12 + 28: "<tag>-<12 hex digits>@zentaloop.test" is 40 characters.
            email = Harness.createAccount("verylongname", {
                balance: 1234.5,
                currency: "EUR",
                calls: [{ id: 1, date_appel: "2024-05-02 18:20:05", numero_appele: stage.longNumber,
                          duree_appel: "3725", prix_appele: "12.040", pays_appele: "Bosnia and Herzegovina",
                          operator: "An operator with a rather long name" }],
                airtime: [{ id: 2, date: "2024-04-28 10:00:00", number: stage.longNumber, montant: "100.00",
                            status: "1", deliveryinfo: "Bosnia and Herzegovina - An operator with a long name - Reference: TX-5582109876" }],
                sms: [{ id: "3", destination: stage.longNumber, contenu: stage.longSms, status: "Delivered",
                        date: "2024-05-02 14:03:11", prix: "0.090" },
                      { id: "4", destination: "+33612345678", contenu: "Short one", status: "Pending",
                        date: "2024-05-03 09:41:52", prix: "0.140" }]
            })
            compare(email.length, 40)
            App.auth.login(email, "pw-verylongname")
            tryCompare(App.session, "authenticated", true, 15000)
        }

        function showTab(index) {
            part("pages").currentIndex = index
            const page = part("pages").children[index].item
            tryVerify(() => page && page.visible, 5000, "tab " + index + " shows")
            return page
        }

        function cleanup() {
            if (App.session.authenticated)
                App.auth.logout()
            tryCompare(App.session, "authenticated", false)
            Harness.setLanguage("en")
            Theme.mode = "auto"
        }

        // A top-up's confirmation opened at each size and in each language: its buttons show
        // whole as it opens, before any key scrolls them in. pick(airtime) picks the offer.
        function confirmationOpensWhole(airtime, scene, pick) {
            for (const size of stage.allSizes) {
                resize(window, size)
                for (const language of stage.languages) {
                    Harness.setLanguage(language.code)
                    Theme.mode = language.mode
                    airtime._resetFlow()
                    child(airtime, "phoneField").text = "+2250712345678"
                    child(airtime, "lookUpButton").clicked()
                    tryCompare(airtime, "phase", 1 /* Listing */, 10000)
                    pick(airtime)
                    tryCompare(airtime, "phase", 3 /* Confirming */, 10000)
                    settle(window)
                    for (const name of ["cancelButton", "confirmButton"]) {
                        const fault = Harness.sightFault(child(airtime, name))
                        if (fault !== "")
                            faults.push(scene + " opened at " + size[0] + " × " + size[1] + " in "
                                        + language.code + ": " + fault)
                    }
                    if (size[1] <= 540)
                        verify(Harness.screenshot(window.contentItem, scene.replace(/ /g, "-") + "-opened-"
                                                  + size[0] + "x" + size[1]) !== "")
                }
            }
        }

        // Every scene of a test is inspected before its faults are told, all at once.
        // Each on a line of its own: a message of hundreds would overflow the test's log.
        function report() {
            for (const fault of faults)
                console.warn("layout fault:", fault)
            verify(faults.length === 0, faults.length + " layout faults, the first: " + faults[0])
        }

        function init() {
            faults = []
        }

        name: "WindowFit"
        when: windowShown

        function test_signedOut() {
            createWindow("")
            const intro = part("onboardingPage")
            const swipe = child(intro, "swipe")
            // Each slide is inspected where it rests, not on its way.
            swipe.contentItem.highlightMoveDuration = 0
            for (let slide = 0; slide < swipe.count; ++slide) {
                // The slides are made anew in another language, from the first.
                inspect(window, "introduction-" + (slide + 1), () => [intro],
                        () => swipe.currentIndex = slide)
            }

            intro.completed()
            const login = part("loginPage")
            tryVerify(() => login.visible)
            child(login, "emailField").text = "verylongname-0123456789ab@zentaloop.test"
            child(login, "passwordField").text = "secret"
            // With a failure's reason in red under the button.
            App.auth.login("nobody-" + Date.now() + "@zentaloop.test", "secret")
            tryVerify(() => App.auth.errorMessage !== "", 10000, "the sign-in was refused")
            inspect(window, "sign-in", () => [login])
            const reset = child(login, "resetDialog")
            // The channels as the service masks them, an address of its length included.
            reset.maskedEmail = "verylongname-0123456789ab***@customers.zentaloop.test"
            reset.maskedPhone = "+225 07 ** ** 56 78"
            for (let step = 1; step <= 3; ++step) {
                reset.open()
                reset.step = step
                tryCompare(reset, "opened", true)
                inspect(window, "password-reset-" + step, () => [overlay()])
                reset.close()
                tryCompare(reset, "visible", false)
            }

            window.showSignUp = true
            const register = part("registerPage")
            tryVerify(() => register.visible)
            // A password too short: its hint shows in red.
            child(register, "passwordField").text = "secret"
            inspect(window, "sign-up-1", () => [register])
            App.signUp.startSignUp("signup-" + Date.now() + "@zentaloop.test", "secret1")
            tryCompare(App.signUp, "registerStep", 2 /* PhoneStep */, 10000)
            child(register, "phoneField").text = "+33 6 12 34 56 78"
            inspect(window, "sign-up-2", () => [register])
            App.signUp.submitSignUpPhone("+336" + String(Date.now()).slice(-8))
            tryCompare(App.signUp, "registerStep", 3 /* CodeStep */, 10000)
            inspect(window, "sign-up-3", () => [register])
            App.signUp.cancelSignUp()

            // Last of all: a settings file found damaged stays known until the program ends, and
            // its notice would open over every window made after.
            verify(Harness.damageSettingsFile())
            // The colour scheme's write finds it, whichever scheme the walk left.
            Theme.mode = "light"
            Theme.mode = "dark"
            const notice = child(window, "settingsNotSaved")
            tryCompare(notice, "opened", true, 5000)
            inspect(window, "settings-not-saved", () => [overlay()])
            report()
        }

        function test_signedIn() {
            signIn()
            createWindow(email)
            const shell = part("shell")
            tryVerify(() => shell.visible)

            const dialer = showTab(0)
            // The tallest dialler: a long number with its tariff line.
            child(dialer, "numberField").text = "+225" + stage.longNumber.slice(4)
            tryVerify(() => App.price.hasResult, 10000, "the tariff arrived")
            inspect(window, "dialler", () => [shell], null, stage.allSizes)

            const history = showTab(1)
            tryVerify(() => child(history, "callsList").count > 0, 10000, "the calls arrived")
            inspect(window, "history-calls", () => [shell])
            child(history, "historyTabs").currentIndex = 1
            tryVerify(() => child(history, "airtimeList").count > 0, 10000, "the recharges arrived")
            inspect(window, "history-recharges", () => [shell])

            const sms = showTab(2)
            tryVerify(() => child(sms, "smsList").count > 0, 10000, "the SMS arrived")
            child(sms, "destField").text = stage.longNumber
            child(sms, "bodyField").text = stage.longSms
            inspect(window, "sms", () => [shell])

            const airtime = showTab(3)
            child(airtime, "phoneField").text = stage.longNumber
            inspect(window, "airtime", () => [shell])
            mouseClick(child(airtime, "dataTab"))
            inspect(window, "data", () => [shell])
            // Clicked where each step's controls are in view.
            resize(window, stage.sizes[0])
            child(airtime, "phoneField").text = "+2250712345678"
            mouseClick(child(airtime, "lookUpButton"))
            tryCompare(airtime, "phase", 1 /* Listing */, 10000)
            inspect(window, "data-plans", () => [shell])
            resize(window, stage.sizes[0])
            mouseClick(child(airtime, "planRow0"))
            tryCompare(airtime, "phase", 3 /* Confirming */, 10000)
            inspect(window, "data-confirm", () => [shell], null, stage.allSizes,
                    { from: child(airtime, "confirmSection"), keys: [Qt.Key_Tab, Qt.Key_Tab] })
            resize(window, stage.sizes[0])
            mouseClick(child(airtime, "cancelButton"))
            mouseClick(child(airtime, "airtimeTab"))
            mouseClick(child(airtime, "lookUpButton"))
            tryCompare(airtime, "phase", 1 /* Listing */, 10000)
            tryVerify(() => findChild(airtime, "amountTile0"), 10000, "the amounts arrived")
            mouseClick(child(airtime, "amountTile0"))
            tryCompare(airtime, "phase", 3 /* Confirming */, 10000)
            inspect(window, "airtime-confirm", () => [shell], null, stage.allSizes,
                    { from: child(airtime, "confirmSection"), keys: [Qt.Key_Tab, Qt.Key_Tab] })
            resize(window, stage.sizes[0])
            mouseClick(child(airtime, "cancelButton"))
            confirmationOpensWhole(airtime, "airtime confirmation", page => {
                tryVerify(() => findChild(page, "amountTile0"), 10000, "the amounts arrived")
                child(page, "amountTile0").pick()
            })
            child(airtime, "kindTabs").currentIndex = 1
            confirmationOpensWhole(airtime, "data confirmation", page => {
                tryVerify(() => findChild(page, "planRow0"), 10000, "the plans arrived")
                child(page, "planRow0").pick()
            })
            resize(window, stage.sizes[0])
            airtime._resetFlow()

            const contacts = showTab(4)
            App.contacts.resetAll()
            inspect(window, "contacts-empty", () => [shell])
            App.contacts.importVCard(Qt.resolvedUrl("data/contacts.vcf").toString())
            inspect(window, "contacts", () => [shell])
            contacts.openRowActions(0, "A contact with a name long enough to need two lines", stage.longNumber, "AC")
            const sheet = child(contacts, "actionsPopup")
            tryCompare(sheet, "opened", true)
            inspect(window, "contact-actions", () => [overlay()])
            sheet.close()
            tryCompare(sheet, "visible", false)
            contacts.openForm(-1)
            const form = child(contacts, "formDialog")
            tryCompare(form, "opened", true)
            inspect(window, "contact-form", () => [overlay()])
            form.close()
            tryCompare(form, "visible", false)
            contacts.openImportPicker()
            const picker = child(contacts, "importPicker")
            tryCompare(picker, "opened", true)
            // A folder with a sub-folder and files, the same on every machine.
            picker.currentFolder = Qt.resolvedUrl("data")
            tryVerify(() => !picker.loading && child(picker.contentItem, "pickerList").count === 5, 5000,
                      "the picker lists data/")
            inspect(window, "vcard-picker", () => [overlay()], null, stage.allSizes,
                    { from: child(picker.contentItem, "pickerList"),
                      keys: [Qt.Key_Down, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab] })
            picker.close()
            tryCompare(picker, "visible", false)

            const settings = showTab(5)
            inspect(window, "settings", () => [shell])
            App.settings.requestCallerIdChange("+33612345678")
            tryCompare(App.settings, "callerIdState", 2 /* AwaitingCode */, 10000)
            inspect(window, "caller-id-code", () => [shell], null, stage.allSizes,
                    { from: child(settings, "codeField"), keys: [Qt.Key_Tab, Qt.Key_Tab] })
            App.settings.cancelCallerIdChange()
            const languages = child(settings, "languageBox")
            languages.forceActiveFocus(Qt.TabFocusReason)
            languages.popup.open()
            tryCompare(languages.popup, "opened", true)
            inspect(window, "language-list", () => [overlay()])
            languages.popup.close()
            tryCompare(languages.popup, "visible", false)
            const confirm = child(settings, "confirmDelete")
            confirm.open()
            tryCompare(confirm, "opened", true)
            inspect(window, "delete-account", () => [overlay()])
            confirm.close()
            tryCompare(confirm, "visible", false)

            const popup = part("serverPopup")
            popup.title = "A notice from the service"
            popup.text = stage.longSms
            popup.open()
            tryCompare(popup, "opened", true)
            inspect(window, "service-popup", () => [overlay()])
            popup.close()
            tryCompare(popup, "visible", false)

            App.buyCredit.requestCreditUrl()
            const credit = part("buyCreditPage")
            tryVerify(() => credit.visible, 10000, "the credit overlay opened")
            inspect(window, "buy-credit", () => [credit])
            report()
        }

        function test_callScreen_data() {
            return [
                { tag: "incoming", state: 2, outgoing: false },
                { tag: "outgoing", state: 1, outgoing: true },
                { tag: "in-call", state: 4, outgoing: true },
                { tag: "in-call-keypad-stats", state: 4, outgoing: true, keypad: true, stats: true }
            ]
        }

        function test_callScreen(data) {
            const win = createTemporaryObject(pageWindow, stage, { source: callPageComponent })
            const call = createTemporaryObject(callComponent, stage, { state: data.state })
            win.page.call = call
            win.page.startedAsOutgoing = data.outgoing
            if (data.keypad)
                child(win.page, "keypadBtn").triggered()
            if (data.stats)
                child(win.page, "statsBtn").triggered()
            // Round the screen by Tab; with the keypad, it is also closed and opened again from
            // its button, which keeps the focus.
            const tabs = Array(9).fill(Qt.Key_Tab)
            const walk = data.keypad
                ? { from: child(win.page, "keypadBtn"), keys: [Qt.Key_Space, Qt.Key_Space].concat(tabs) }
                : { from: win.page, keys: tabs }
            inspect(win, "call-" + data.tag, () => [win.contentItem], null, stage.allSizes, walk)
            report()
        }

        // Every language of the list is named in its own script, and none of them as boxes.
        function test_languageNamesHaveFonts() {
            for (const language of App.i18n.availableLanguages) {
                if (language.nativeName !== "")
                    verify(Harness.drawable(language.nativeName), language.name + ": " + language.nativeName)
            }
        }

        function test_loyaltyPage() {
            signIn()
            const win = createTemporaryObject(pageWindow, stage, { source: loyaltyPageComponent })
            inspect(win, "loyalty", () => [win.contentItem])
            report()
        }
    }
}
