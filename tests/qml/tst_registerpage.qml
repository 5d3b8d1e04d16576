// harness: real-app
import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// The sign-up page over the real AuthVM and the service double: the input rules and what they
// enable, the three steps as AuthVM reports them, leaving and coming back, and the secrets left
// once the new account is signed in.
Rectangle {
    id: stage

    width: 720
    height: 720
    // The window's own colour and the palette its controls inherit.
    color: Theme.background
    palette.window: Theme.background
    palette.windowText: Theme.text
    palette.base: Theme.surface
    palette.text: Theme.text
    palette.button: Theme.surface
    palette.buttonText: Theme.text
    palette.highlight: Theme.primary
    palette.highlightedText: "white"
    palette.mid: Theme.divider
    palette.midlight: Theme.divider

    Component {
        id: pageComponent

        RegisterPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: spyComponent

        SignalSpy {}
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        property var page

        name: "RegisterPage"
        when: windowShown

        function child(name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c === " " ? Qt.Key_Space : c)
        }

        function uniquePhone() {
            return "+336" + String(Date.now() % 100000000).padStart(8, "0")
        }

        function barsLit() {
            let lit = 0
            for (let n = 1; n <= 3; ++n) {
                if (Qt.colorEqual(child("stepBar" + n).color, Theme.primary))
                    lit += 1
            }
            return lit
        }

        // The step by its place, 1 to 3, as the page names its parts; the page follows
        // App.signUp's step by name.
        function showsStep(step) {
            const named = [SignUpVM.EmailPasswordStep, SignUpVM.PhoneStep, SignUpVM.CodeStep][step - 1]
            tryCompare(page, "step", named, 10000)
            for (let n = 1; n <= 3; ++n)
                compare(child("step" + n).visible, n === step, "step " + n)
            verify(child("stepCounter").text.indexOf(String(step)) >= 0)
            tryVerify(() => barsLit() === step)
        }

        // Through step 1 with a fresh address; returns it.
        function toPhoneStep() {
            const email = "signup-" + Date.now() + "@zentaloop.test"
            typeInto(child("emailField"), email)
            typeInto(child("passwordField"), "longenough")
            mouseClick(child("nextStep1Btn"))
            showsStep(2)
            return email
        }

        function toCodeStep() {
            const email = toPhoneStep()
            typeInto(child("phoneField"), uniquePhone())
            keyClick(Qt.Key_Return)
            showsStep(3)
            return email
        }

        function init() {
            verify(Harness.realApp)
            Theme.mode = "light"
            Harness.setLanguage("en")
            App.signUp.cancelSignUp()
            // Each case starts with a form of its own.
            App.signUp.typedEmail = ""
            App.signUp.typedPassword = ""
            App.signUp.typedPhone = ""
            App.signUp.typedCode = ""
            page = createTemporaryObject(pageComponent, stage)
            verify(page)
        }

        function cleanup() {
            tryCompare(page, "busy", false, 15000)
            if (App.session.authenticated) {
                App.auth.logout()
                tryCompare(App.session, "authenticated", false)
            }
            App.signUp.cancelSignUp()
        }

        function test_emailRule_data() {
            return [
                { tag: "plain", email: "a@b.co", valid: true },
                { tag: "spaces around", email: "  a@b.co ", valid: true },
                { tag: "several dots", email: "first.last@mail.example.co.uk", valid: true },
                { tag: "no dot after at", email: "a@bco", valid: false },
                { tag: "second at", email: "a@b@c.co", valid: false },
                { tag: "space inside", email: "a b@c.co", valid: false },
                { tag: "nothing after dot", email: "a@b.", valid: false },
                { tag: "nothing before at", email: "@b.co", valid: false },
                { tag: "empty", email: "", valid: false }
            ]
        }

        function test_emailRule(data) {
            compare(page.emailLooksValid(data.email), data.valid)
            child("emailField").text = data.email
            child("passwordField").text = "12345678"
            compare(child("nextStep1Btn").enabled, data.valid)
        }

        function test_passwordRule_data() {
            return [
                { tag: "empty", password: "", hint: false, enabled: false },
                { tag: "seven", password: "1234567", hint: true, enabled: false },
                { tag: "eight", password: "12345678", hint: false, enabled: true },
                { tag: "eight blanks", password: "        ", hint: false, enabled: true }
            ]
        }

        function test_passwordRule(data) {
            child("emailField").text = "a@b.co"
            child("passwordField").text = data.password
            compare(child("passwordHint").visible, data.hint)
            compare(child("nextStep1Btn").enabled, data.enabled)
        }

        function test_phoneRule_data() {
            return [
                { tag: "placeholder example", phone: "+33 6 12 34 56 78", valid: true,
                  sent: "+33612345678" },
                { tag: "separators", phone: "+1 (555) 010-99.88", valid: true, sent: "+15550109988" },
                { tag: "plus and six digits", phone: "+123456", valid: false },
                { tag: "plus and seven digits", phone: "+1234567", valid: true, sent: "+1234567" },
                { tag: "00 instead of plus", phone: "0033612345678", valid: false },
                { tag: "a letter", phone: "+3361234567a", valid: false },
                { tag: "plus alone", phone: "+", valid: false }
            ]
        }

        function test_phoneRule(data) {
            compare(page.phoneLooksValid(data.phone), data.valid)
            if (data.valid)
                compare(page.dialable(data.phone), data.sent)
            child("phoneField").text = data.phone
            compare(child("sendCodeBtn").enabled, data.valid)
        }

        function test_startsOnStepOne() {
            showsStep(1)
            compare(child("stepCounter").text, "Step 1 of 3")
            compare(child("nextStep1Btn").text, "Continue")
            verify(!child("errorRow").visible && !child("statusRow").visible)
        }

        function test_returnKeys() {
            child("emailField").text = "a@b.co"
            child("passwordField").text = "short"
            child("passwordField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(!page.busy)
            child("passwordField").text = "longenough"
            child("emailField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(!page.busy)
            child("passwordField").forceActiveFocus()
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            verify(!page.busy)
        }

        function test_signUpAllTheWay() {
            const email = "signup-" + Date.now() + "@zentaloop.test"
            typeInto(child("emailField"), email)
            typeInto(child("passwordField"), "longenough")
            keyClick(Qt.Key_Return)
            verify(page.busy)
            compare(child("nextStep1Btn").text, "Creating account…")
            verify(!child("emailField").enabled && !child("passwordField").enabled)
            compare(child("statusRow").text, "Creating your account…")
            showsStep(2)
            compare(child("stepCounter").text, "Step 2 of 3")
            verify(!page.busy)

            const phone = child("phoneField")
            typeInto(phone, "0033")
            verify(child("phoneHint").visible)
            verify(!child("sendCodeBtn").enabled)
            typeInto(phone, uniquePhone().replace("+336", "+33 6 "))
            verify(!child("phoneHint").visible)
            mouseClick(child("sendCodeBtn"))
            compare(child("sendCodeBtn").text, "Sending code…")
            showsStep(3)

            // The code field takes four characters; four of any kind enable Verify.
            const code = child("codeField")
            typeInto(code, "12a45")
            compare(code.text, "12a4")
            verify(child("verifyBtn").enabled)
            typeInto(code, "999")
            verify(!child("verifyBtn").enabled)
            keyClick(Qt.Key_Return)
            verify(!page.busy)
            keyClick("9")
            keyClick(Qt.Key_Return)
            compare(child("verifyBtn").text, "Verifying…")
            tryCompare(child("errorRow"), "text", "Wrong code. Please double-check the SMS and try again.", 10000)
            showsStep(3)
            compare(code.text, "9999")

            mouseClick(child("resendLink"))
            compare(child("verifyBtn").text, "Verifying…")
            tryCompare(child("statusRow"), "text", "Verification code sent.", 10000)
            verify(child("statusRow").visible)
            verify(!child("errorRow").visible)

            typeInto(code, "1234")
            mouseClick(child("verifyBtn"))
            tryCompare(App.session, "authenticated", true, 15000)
            compare(App.session.email, email)
            // The sign-up is over: none of its entries is left for whoever signs up next.
            compare(child("passwordField").text, "")
            compare(code.text, "")
            compare(child("emailField").text, "")
            compare(phone.text, "")
            App.auth.logout()
            tryCompare(App.session, "authenticated", false)
            for (const name of ["emailField", "passwordField", "phoneField", "codeField"])
                compare(child(name).text, "", name + " after the sign-out")
        }

        // A sign-up left by its sign-in link keeps its entries for a return to it, until a
        // session begins: the next person to open the page finds it empty.
        function test_aLeftSignUpsEntriesGoWhenASessionBegins() {
            const email = toPhoneStep()
            typeInto(child("phoneField"), "+33 6 11")
            mouseClick(child("signInLink"))
            showsStep(1)
            compare(child("emailField").text, email)
            compare(child("phoneField").text, "+33 6 11")

            const other = Harness.createAccount("regleft")
            App.auth.login(other, "pw-regleft")
            tryCompare(App.session, "authenticated", true, 15000)
            App.auth.logout()
            tryCompare(App.session, "authenticated", false)
            for (const name of ["emailField", "passwordField", "phoneField", "codeField"])
                compare(child(name).text, "", name)
        }

        // The sign-up's password and code are the sign-up's to keep: a session's end takes them
        // from the page, which clears nothing itself.
        function test_sessionEndEmptiesTheSecrets() {
            const email = Harness.createAccount("regsecret")
            App.auth.login(email, "pw-regsecret")
            tryCompare(App.session, "authenticated", true, 15000)
            child("passwordField").text = "longenough"
            child("codeField").text = "1234"
            compare(App.signUp.typedPassword, "longenough")
            compare(App.signUp.typedCode, "1234")
            App.auth.logout()
            tryCompare(App.session, "authenticated", false)
            compare(child("passwordField").text, "")
            compare(child("codeField").text, "")
        }

        // Each step's field takes the focus when the step shows, with the keyboard alone from the
        // first field to the code; Tab reaches every field, button and link of a step.
        function test_stepsByKeyboard() {
            page.forceActiveFocus()
            verify(child("emailField").activeFocus)
            for (const c of "keys-" + Date.now() + "@zentaloop.test")
                keyClick(c)
            keyClick(Qt.Key_Tab)
            verify(child("passwordField").activeFocus)
            for (const c of "longenough")
                keyClick(c)
            compare(chain.namesReached(test, page, 5).sort(),
                    ["emailField", "nextStep1Btn", "passwordField", "signInLink"])
            child("passwordField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            showsStep(2)
            tryVerify(() => child("phoneField").activeFocus, 5000, "the phone field on step 2")
            for (const c of uniquePhone())
                keyClick(c)
            keyClick(Qt.Key_Return)
            showsStep(3)
            tryVerify(() => child("codeField").activeFocus, 5000, "the code field on step 3")
            compare(chain.namesReached(test, page, 5).sort(), ["codeField", "resendLink", "signInLink"])
            const back = createTemporaryObject(spyComponent, test, { target: page, signalName: "signInRequested" })
            child("signInLink").forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(back.count, 1)
        }

        function test_signInLinkCancels() {
            const email = toPhoneStep()
            const phone = child("phoneField")
            typeInto(phone, "+33 6 11")
            const back = createTemporaryObject(spyComponent, test, { target: page, signalName: "signInRequested" })
            mouseClick(child("signInLink"))
            compare(back.count, 1)
            showsStep(1)
            compare(App.signUp.registerStep, 0)
            compare(child("emailField").text, email)
            compare(child("passwordField").text, "longenough")
            compare(phone.text, "+33 6 11")
            verify(!child("errorRow").visible && !child("statusRow").visible)
        }

        function test_linksInertWhileBusy() {
            toCodeStep()
            const back = createTemporaryObject(spyComponent, test, { target: page, signalName: "signInRequested" })
            mouseClick(child("resendLink"))
            verify(page.busy)
            mouseClick(child("resendLink"))
            mouseClick(child("signInLink"))
            compare(back.count, 0)
            verify(!child("codeField").enabled)
            tryCompare(page, "busy", false, 10000)
            showsStep(3)
        }

        function test_comingBackForgetsAnEarlierFailure() {
            page.visible = false
            App.auth.login("nobody-" + Date.now() + "@zentaloop.test", "secret")
            tryCompare(App.auth, "errorMessage", "This account does not exist.", 10000)
            page.visible = true
            compare(App.auth.errorMessage, "")
            verify(!child("errorRow").visible)
        }

        function test_french() {
            Harness.setLanguage("fr")
            compare(child("stepCounter").text, "Étape 1 sur 3")
            compare(child("nextStep1Btn").text, "Continuer")
            compare(child("signInLink").text, "Se connecter")
            child("passwordField").text = "court"
            compare(child("passwordHint").text, "Le mot de passe doit comporter au moins 8 caractères.")
        }

        // The page walked in French by keyboard, as a screen reader reads it, in both looks and at
        // the window's two sizes: each step's field has the focus and its French name, the page
        // fits, and a refused code is said at once, as an alert, with the focus back in its field.
        function test_frenchWalk_data() {
            return [
                { tag: "720 light", size: 720, mode: "light" },
                { tag: "480 dark", size: 480, mode: "dark" }
            ]
        }

        function test_frenchWalk(data) {
            Theme.mode = data.mode
            Harness.setLanguage("fr")
            page.width = data.size
            page.height = data.size
            const steps = [{ field: "emailField", name: "Email", keys: "walk-" + Date.now() + "@zentaloop.test" },
                           { field: "passwordField", name: "Mot de passe", keys: "longenough" },
                           { field: "phoneField", name: "Numéro de téléphone", keys: uniquePhone() },
                           { field: "codeField", name: "Code de vérification", keys: "9999" }]
            page.forceActiveFocus()
            for (const step of steps) {
                const field = child(step.field)
                tryVerify(() => field.activeFocus, 5000, step.field + " has the focus")
                compare(Harness.accessible(field).name, step.name)
                for (const c of step.keys)
                    keyClick(c)
                waitForItemPolished(page)
                compare(Harness.layoutFaults(page), [], step.field)
                // Once the buttons have faded to what the step's input enables.
                wait(Theme.animMedium * 2)
                verify(Harness.screenshot(page, "french-" + data.size + "-" + step.field) !== "")
                if (step.field === "emailField")
                    keyClick(Qt.Key_Tab)
                else if (step.field !== "codeField")
                    keyClick(Qt.Key_Return)
            }
            Harness.listenForAnnouncements()
            keyClick(Qt.Key_Return)
            const error = child("errorRow")
            tryVerify(() => error.visible, 10000, "the refusal shows")
            const said = Harness.announcements()
            const read = Harness.accessible(error)
            Harness.stopListening()
            const refusal = "Code incorrect. Vérifiez le SMS et réessayez."
            compare(said, [refusal])
            compare(read.role, Accessible.AlertMessage)
            compare(read.name, refusal)
            // Selected for retyping too, once the window's layers hand the page the keyboard
            // back (tst_focusafter); the page alone gets its field's focus back.
            tryVerify(() => child("codeField").activeFocus, 5000, "the focus is back in the code field")
            // The refusal scrolls into sight as the layout places it.
            waitForItemPolished(page)
            tryVerify(() => Harness.layoutFaults(page).length === 0, 5000, "the refusal in sight")
            compare(Harness.layoutFaults(page), [], "with the refusal")
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "french-" + data.size + "-refused") !== "")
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
            child("emailField").text = "new@zentaloop.test"
            child("passwordField").text = "short"
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "step1") !== "")
            toPhoneStep()
            child("phoneField").text = "0033 6"
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "step2") !== "")
            typeInto(child("phoneField"), uniquePhone())
            mouseClick(child("sendCodeBtn"))
            showsStep(3)
            typeInto(child("codeField"), "0000")
            mouseClick(child("verifyBtn"))
            tryVerify(() => child("errorRow").visible, 10000)
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "step3") !== "")
        }
    }
}
