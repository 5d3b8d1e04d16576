// harness: real-app
import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// The sign-in page over the real AuthVM and the service double: when Sign in may be pressed and
// what a sign-in shows, the three steps of the password reset, and what is left in the fields
// when the session ends.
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

        LoginPage {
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

        name: "LoginPage"
        when: windowShown

        function child(name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        function dialog() {
            return child("resetDialog")
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            if (text.length === 0)
                keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c === " " ? Qt.Key_Space : c)
        }

        // The cookies that hold this run's stamp, carried by the requests for a script that names
        // no account: other tests' programs send that script to the shared service double too,
        // never with these cookies.
        function stampedCookies(script, stamp) {
            return Harness.requestCookies("", script).filter((cookie) => cookie.includes(stamp))
        }

        function openReset(email) {
            child("emailField").text = email
            mouseClick(child("forgotLink"))
            tryCompare(dialog(), "opened", true)
        }

        function signOut() {
            if (App.session.authenticated) {
                App.auth.logout()
                tryCompare(App.session, "authenticated", false)
            }
        }

        function init() {
            verify(Harness.realApp)
            Theme.mode = "light"
            Harness.setLanguage("en")
            page = createTemporaryObject(pageComponent, stage)
            verify(page)
        }

        function cleanup() {
            if (page && dialog().opened) {
                dialog().close()
                tryCompare(dialog(), "opened", false)
            }
            signOut()
            tryCompare(page, "busy", false, 15000)
        }

        function test_signInEnabling_data() {
            return [
                { tag: "both empty", email: "", password: "", enabled: false },
                { tag: "no password", email: "a@b.test", password: "", enabled: false },
                { tag: "no e-mail", email: "", password: "secret", enabled: false },
                { tag: "blanks count", email: " ", password: " ", enabled: true },
                { tag: "no format check", email: "not-an-address", password: "x", enabled: true }
            ]
        }

        function test_signInEnabling(data) {
            child("emailField").text = data.email
            child("passwordField").text = data.password
            compare(child("signInBtn").enabled, data.enabled)
            compare(child("signInBtn").text, "Sign in")
        }

        function test_returnInTheFields() {
            child("emailField").text = "nobody-" + Date.now() + "@zentaloop.test"
            child("passwordField").text = "secret"
            child("emailField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(App.auth.state === 1, false)
            child("passwordField").forceActiveFocus()
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(page.busy, false)
            keyClick(Qt.Key_Return)
            compare(page.busy, true)
            tryCompare(page, "busy", false, 10000)
        }

        function test_failedSignIn() {
            child("emailField").text = "nobody-" + Date.now() + "@zentaloop.test"
            child("passwordField").text = "secret"
            mouseClick(child("signInBtn"))
            verify(page.busy)
            compare(child("signInBtn").text, "Signing in…")
            verify(!child("signInBtn").enabled)
            verify(!child("emailField").enabled && !child("passwordField").enabled)
            compare(child("statusLine").text, "Signing in…")
            verify(child("statusLine").visible)

            // The links are inert while busy.
            const signUps = createTemporaryObject(spyComponent, test, { target: page, signalName: "signUpRequested" })
            mouseClick(child("signUpLink"))
            mouseClick(child("forgotLink"))
            compare(signUps.count, 0)
            verify(!dialog().opened)

            tryCompare(page, "busy", false, 10000)
            compare(child("errorLine").text, "This account does not exist.")
            verify(child("errorLine").visible)
            compare(child("errorLine").children[0].textFormat, Text.PlainText)
            verify(!child("statusLine").visible)
            verify(child("signInBtn").enabled)
            mouseClick(child("signUpLink"))
            compare(signUps.count, 1)
        }

        // A sign-in answered by an error page says so in the window's language, also after a
        // switch of language, never with the program's internal word for it.
        function test_unreadableReplyInTheWindowsLanguage() {
            const email = Harness.createAccount("unreadable")
            Harness.forceReply({ login: email, script: "auth_account.php", http500: true, times: 1 })
            Harness.setLanguage("fr")
            child("emailField").text = email
            child("passwordField").text = "pw-unreadable"
            mouseClick(child("signInBtn"))
            tryCompare(page, "busy", false, 10000)
            compare(child("errorLine").text, "Échec de la connexion\u202f: la réponse du service est "
                                             + "illisible. Veuillez réessayer plus tard.")
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "unreadable-reply") !== "")
            Harness.setLanguage("en")
            compare(child("errorLine").text, "Sign-in failed: the service's answer could not be "
                                             + "read. Please try again later.")
        }

        // The password and a reset code typed are the view models' to keep, and go at the
        // session's end; the e-mail stays for the next sign-in.
        function test_signInThenSignOutClearsSecrets() {
            const email = Harness.createAccount("login")
            typeInto(child("emailField"), email)
            typeInto(child("passwordField"), "pw-login")
            compare(App.auth.typedPassword, "pw-login")
            mouseClick(child("signInBtn"))
            tryCompare(App.session, "authenticated", true, 15000)
            child("resetCodeField").text = "4321"
            compare(App.passwordReset.typedCode, "4321")
            signOut()
            compare(child("emailField").text, email)
            compare(child("passwordField").text, "")
            compare(child("resetCodeField").text, "")
        }

        // A cookie the service (or a load balancer before it) sets for one account rides on
        // that account's requests only: not on the next account's sign-in nor on anything it
        // asks (a password reset between the two sessions included), whether the first session
        // ended by a sign-out or one forced by the service; nor does one set for someone else's
        // refused sign-in in between.
        function test_cookiesStayWithTheirSession_data() {
            return [
                { tag: "sign-out", forced: false },
                { tag: "forced sign-out", forced: true }
            ]
        }

        function test_cookiesStayWithTheirSession(data) {
            const first = Harness.createAccount("cookie")
            const next = Harness.createAccount("cookie")
            Harness.forceReply({ script: "auth_account.php", login: first,
                                 headers: { "Set-Cookie": "backend=" + first + "; Path=/" } })
            typeInto(child("emailField"), first)
            typeInto(child("passwordField"), "pw-cookie")
            mouseClick(child("signInBtn"))
            tryCompare(App.session, "authenticated", true, 15000)
            App.history.loadCalls()
            tryVerify(() => Harness.requestedScripts(first).indexOf("get_calls.php") >= 0, 10000)
            const carried = Harness.requestCookies(first)
            compare(carried[carried.length - 1], "backend=" + first, "the first account's own requests carry it")

            if (data.forced)
                App.socket.forceLogout()
            else
                App.auth.logout()
            tryCompare(App.session, "authenticated", false)
            // Asked between two sessions: the next account's password reset.
            App.passwordReset.requestPasswordReset(next)
            tryVerify(() => Harness.requestedScripts(next).indexOf("getResetPassword.php") >= 0, 10000)
            tryCompare(App.passwordReset, "passwordResetBusy", false, 10000)
            App.passwordReset.cancelPasswordReset()
            const refused = Harness.createAccount("cookie")
            Harness.forceReply({ script: "auth_account.php", login: refused,
                                 headers: { "Set-Cookie": "backend=" + refused + "; Path=/" } })
            typeInto(child("emailField"), refused)
            typeInto(child("passwordField"), "wrong-password")
            mouseClick(child("signInBtn"))
            tryVerify(() => child("errorLine").visible, 15000)
            typeInto(child("emailField"), next)
            typeInto(child("passwordField"), "pw-cookie")
            mouseClick(child("signInBtn"))
            tryCompare(App.session, "authenticated", true, 15000)
            App.history.loadCalls()
            tryVerify(() => Harness.requestedScripts(next).indexOf("get_calls.php") >= 0, 10000)
            const scripts = Harness.requestedScripts(next)
            const cookies = Harness.requestCookies(next)
            for (let i = 0; i < cookies.length; ++i)
                compare(cookies[i], "", scripts[i] + " of the next account")
        }

        // Between two sessions a sign-up, a password reset and a sign-in each begin with a
        // network state of their own, which their own steps keep: a cookie the service set at a
        // flow's first step rides on its later steps, and on nothing the next flow asks.
        function test_cookiesStayWithTheirFlow() {
            const last = (cookies) => cookies[cookies.length - 1]
            const stamp = String(Date.now())
            const newcomer = "flowcookie-" + stamp + "@zentaloop.test"
            Harness.forceReply({ script: "simple_register.php", login: newcomer,
                                 headers: { "Set-Cookie": "flow=signup-" + stamp + "; Path=/" } })
            App.signUp.startSignUp(newcomer, "pw-flowcookie")
            tryCompare(App.signUp, "registerStep", 2, 10000)
            App.signUp.submitSignUpPhone("+336" + stamp.slice(-8))
            tryCompare(App.signUp, "registerStep", 3, 10000)
            compare(last(stampedCookies("codevalidation.php", stamp)), "flow=signup-" + stamp,
                    "the sign-up's code request")
            App.signUp.cancelSignUp()

            const member = Harness.createAccount("flowcookie")
            Harness.forceReply({ script: "getResetPassword.php", login: member,
                                 headers: { "Set-Cookie": "flow=reset-" + stamp + "; Path=/" } })
            const choices = createTemporaryObject(spyComponent, test,
                { target: App.passwordReset, signalName: "passwordResetChoices" })
            const sent = createTemporaryObject(spyComponent, test,
                { target: App.passwordReset, signalName: "passwordResetCodeSent" })
            App.passwordReset.requestPasswordReset(member)
            tryCompare(choices, "count", 1, 10000)
            compare(last(Harness.requestCookies(member, "getResetPassword.php")), "",
                    "the reset's first request")
            App.passwordReset.sendPasswordResetCode("mail", choices.signalArguments[0][0])
            tryCompare(sent, "count", 1, 10000)
            verify(sent.signalArguments[0][0])
            compare(last(stampedCookies("setResetPassword.php", stamp)), "flow=reset-" + stamp,
                    "the reset's code request")
            App.passwordReset.verifyPasswordResetCode("1234")
            tryCompare(App.session, "authenticated", true, 15000)
            compare(last(Harness.requestCookies(member, "checkAuthentication.php")),
                    "flow=reset-" + stamp, "the reset's code check")
            compare(last(Harness.requestCookies(member, "auth_account.php")), "",
                    "the sign-in the reset ends in")
        }

        // A sign-up and a password reset open side by side each keep the network state they
        // began with, whichever began last: a sign-up begun while the reset waits in its dialog
        // (and a new sign-up after it) takes nothing of the reset's cookie, nor the reset's
        // later steps anything of a sign-up's.
        function test_sideBySideFlowsKeepTheirOwnCookies() {
            const last = (cookies) => cookies[cookies.length - 1]
            const stamp = String(Date.now())
            const signUp = (which) => {
                const newcomer = "sidebyside" + which + "-" + stamp + "@zentaloop.test"
                Harness.forceReply({ script: "simple_register.php", login: newcomer,
                                     headers: { "Set-Cookie": "flow=signup" + which + "-" + stamp
                                                                + "; Path=/" } })
                App.signUp.startSignUp(newcomer, "pw-sidebyside")
                tryCompare(App.signUp, "registerStep", 2, 10000)
                compare(last(Harness.requestCookies(newcomer, "simple_register.php")), "",
                        "sign-up " + which + "'s first request")
            }
            const sendSignUpCode = (which) => {
                App.signUp.submitSignUpPhone("+337" + which + stamp.slice(-7))
                tryCompare(App.signUp, "registerStep", 3, 10000)
                compare(last(stampedCookies("codevalidation.php", stamp)),
                        "flow=signup" + which + "-" + stamp, "sign-up " + which + "'s code request")
                App.signUp.cancelSignUp()
            }

            const member = Harness.createAccount("sidebyside")
            Harness.forceReply({ script: "getResetPassword.php", login: member,
                                 headers: { "Set-Cookie": "flow=reset-" + stamp + "; Path=/" } })
            const choices = createTemporaryObject(spyComponent, test,
                { target: App.passwordReset, signalName: "passwordResetChoices" })
            const sent = createTemporaryObject(spyComponent, test,
                { target: App.passwordReset, signalName: "passwordResetCodeSent" })
            const requestReset = (which) => {
                App.passwordReset.requestPasswordReset(member)
                tryCompare(choices, "count", which, 10000)
                compare(last(Harness.requestCookies(member, "getResetPassword.php")), "",
                        "reset " + which + "'s first request")
            }

            signUp(1)
            requestReset(1)
            sendSignUpCode(1)
            // Each flow begun again begins afresh.
            App.passwordReset.cancelPasswordReset()
            requestReset(2)
            signUp(2)
            App.passwordReset.sendPasswordResetCode("mail", choices.signalArguments[1][0])
            tryCompare(sent, "count", 1, 10000)
            verify(sent.signalArguments[0][0])
            compare(last(stampedCookies("setResetPassword.php", stamp)), "flow=reset-" + stamp,
                    "the reset's code request")
            sendSignUpCode(2)

            App.passwordReset.verifyPasswordResetCode("1234")
            tryCompare(App.session, "authenticated", true, 15000)
            compare(last(Harness.requestCookies(member, "checkAuthentication.php")),
                    "flow=reset-" + stamp, "the reset's code check")
            compare(last(Harness.requestCookies(member, "auth_account.php")), "",
                    "the sign-in the reset ends in")
        }

        // A sign-out while an SMS is on its way says so on the sign-in page, in the window's
        // language, until someone signs in.
        function test_signOutDuringASendSaysSo() {
            const email = Harness.createAccount("loginsend", { balance: 5 })
            typeInto(child("emailField"), email)
            typeInto(child("passwordField"), "pw-loginsend")
            mouseClick(child("signInBtn"))
            tryCompare(App.session, "authenticated", true, 15000)
            Harness.forceReply({ login: email, script: "sms.php", times: 1, delayMs: 2000 })
            App.sms.send("+33611223344", "hello")
            verify(App.sms.sending)
            signOut()
            const line = child("unconfirmedLine")
            compare(line.text, "An SMS was still on its way when you signed out, so it may have been sent. Check the SMS list before sending it again.")
            verify(line.visible)
            Harness.setLanguage("fr")
            compare(line.text, "Un SMS était encore en cours d’envoi quand vous vous êtes déconnecté\u202f: il a peut-être été envoyé. Consultez la liste des SMS avant de le renvoyer.")
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode
                Harness.waitForFrame(page)
                verify(Harness.screenshot(page, "unconfirmed-at-sign-out") !== "")
            }
            Harness.setLanguage("en")
            typeInto(child("passwordField"), "pw-loginsend")
            mouseClick(child("signInBtn"))
            tryCompare(App.session, "authenticated", true, 15000)
            verify(!line.visible)
        }

        // Shown, the page gives its first field the focus; Tab reaches every field, the button and
        // both links, and Space or Return follows a link.
        function test_keyboard() {
            page.forceActiveFocus()
            verify(child("emailField").activeFocus)
            child("emailField").text = "a@b.test"
            child("passwordField").text = "secret"
            compare(chain.namesReached(test, page, 6).sort(),
                    ["emailField", "forgotLink", "passwordField", "signInBtn", "signUpLink"])
            const signUps = createTemporaryObject(spyComponent, test, { target: page, signalName: "signUpRequested" })
            child("signUpLink").forceActiveFocus()
            verify(findChild(child("signUpLink"), "focusMark").visible, "the link shows the focus ring")
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(signUps.count, 2)
            child("forgotLink").forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(dialog(), "opened", true)
        }

        // After a failed sign-in the form has the keyboard again (the fields were disabled while
        // it ran and the window parked the focus on the page).
        function test_focusBackAfterAFailedSignIn() {
            child("emailField").text = "nobody-" + Date.now() + "@zentaloop.test"
            child("passwordField").text = "secret"
            child("passwordField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(page.busy)
            page.forceActiveFocus()
            tryCompare(page, "busy", false, 10000)
            verify(child("passwordField").activeFocus)
        }

        // The reset dialog holds the keyboard, and each step's field (or, on the channel step,
        // the step itself) takes the focus when it shows.
        function test_resetDialogByKeyboard() {
            const email = Harness.createAccount("keys", { phone: "+33612345678" })
            openReset(email)
            verify(child("resetEmailField").activeFocus)
            for (const stop of chain.walk(test, page, 8, false))
                verify(chain.inside(dialog().contentItem, stop), "Tab left the dialog for " + stop)
            for (const stop of chain.walk(test, page, 8, true))
                verify(chain.inside(dialog().contentItem, stop), "Backtab left the dialog for " + stop)
            child("resetEmailField").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(dialog(), "step", 2, 10000)
            keyClick(Qt.Key_Tab)
            verify(child("emailChannelBtn").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(child("smsChannelBtn").activeFocus)
            keyClick(Qt.Key_Space)
            tryCompare(dialog(), "step", 3, 10000)
            verify(child("resetCodeField").activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog(), "opened", false)
        }

        function test_continueEnabling_data() {
            return [
                { tag: "three characters", email: "a@b", enabled: false },
                { tag: "four characters", email: "a@bc", enabled: true },
                { tag: "four blanks", email: "    ", enabled: true }
            ]
        }

        function test_continueEnabling(data) {
            openReset("")
            child("resetEmailField").text = data.email
            child("resetEmailField").forceActiveFocus()
            compare(child("step1Btn").enabled, data.enabled)
            keyClick(Qt.Key_Return)
            compare(App.passwordReset.passwordResetBusy || dialog().lastMessage !== "", data.enabled)
        }

        function test_blankResetEmail() {
            openReset("")
            child("resetEmailField").text = "    "
            mouseClick(child("step1Btn"))
            compare(child("step1Error").text, "Please enter your email address.")
            verify(child("step1Error").visible)
            verify(Qt.colorEqual(child("step1Error").children[0].color, Theme.accentRedText))
            verify(dialog().opened)
            compare(dialog().step, 1)
            compare(child("stepLine").text, "Step 1 of 3")
        }

        function test_resetWithoutTarget() {
            openReset("nobody-" + Date.now() + "@zentaloop.test")
            compare(child("resetEmailField").text, child("emailField").text)
            mouseClick(child("step1Btn"))
            verify(App.passwordReset.passwordResetBusy)
            compare(child("step1Btn").text, "Sending…")
            verify(!child("step1Btn").enabled)
            tryCompare(dialog(), "lastMessage", "We couldn't find a reset target for this address.", 10000)
            compare(dialog().step, 1)
        }

        function test_resetThroughSms() {
            const email = Harness.createAccount("reset", { phone: "+33612345678" })
            child("passwordField").text = "forgotten"
            openReset(email)
            mouseClick(child("step1Btn"))
            tryCompare(dialog(), "step", 2, 10000)
            waitForItemPolished(dialog().contentItem)
            compare(child("stepLine").text, "Step 2 of 3")
            verify(child("emailChannelBtn").visible && child("smsChannelBtn").visible)
            compare(child("smsChannelBtn").text, "SMS — " + dialog().maskedPhone)
            compare(child("emailChannelBtn").text, "Email — " + dialog().maskedEmail)
            verify(dialog().maskedPhone !== "" && dialog().maskedPhone.indexOf("12345678") < 0)

            // The masked number begins with "+", which must reach the service as it is.
            verify(dialog().maskedPhone.startsWith("+"))
            mouseClick(child("smsChannelBtn"))
            compare(child("smsChannelBtn").text, "Sending…")
            verify(!child("smsChannelBtn").enabled && !child("emailChannelBtn").enabled)
            tryCompare(dialog(), "step", 3, 10000)
            waitForItemPolished(dialog().contentItem)
            compare(dialog().lastMessage, "")

            // A wrong code stays in the dialog, selected, so the next key replaces it.
            const code = child("resetCodeField")
            typeInto(code, "9999")
            compare(child("step3Btn").enabled, true)
            mouseClick(child("step3Btn"))
            compare(child("step3Btn").text, "Verifying…")
            tryCompare(dialog(), "lastMessage", "Wrong code. Please try again.", 10000)
            verify(child("step3Error").visible)
            verify(code.activeFocus)
            compare(code.selectedText, "9999")
            keyClick("1")
            compare(code.text, "1")
            compare(dialog().lastMessage, "")
            verify(!child("step3Btn").enabled)
            keyClick(Qt.Key_Return)
            compare(App.passwordReset.passwordResetBusy, false)

            for (const c of "234")
                keyClick(c)
            keyClick(Qt.Key_Return)
            tryCompare(dialog(), "opened", false, 10000)
            compare(child("emailField").text, email)
            compare(child("passwordField").text, "1234")
            tryCompare(App.session, "authenticated", true, 15000)
            compare(dialog().step, 1)

            // Signing out empties the password and the code, and keeps the e-mail.
            signOut()
            compare(child("passwordField").text, "")
            compare(code.text, "")
            compare(child("emailField").text, email)
        }

        // A code request cut off after the service acted may have sent the code: the code step
        // opens and says how to check, and the code that comes is taken there.
        function test_codeRequestCutOffOpensTheCodeStep() {
            const email = Harness.createAccount("resetcut")
            openReset(email)
            mouseClick(child("step1Btn"))
            tryCompare(dialog(), "step", 2, 10000)
            waitForItemPolished(dialog().contentItem)
            Harness.forceReply({ script: "setResetPassword.php", process: true, reset: true, times: 1 })
            mouseClick(child("emailChannelBtn"))
            tryCompare(dialog(), "step", 3, 10000)
            compare(dialog().lastMessage, "The service did not say whether a code was sent by email. "
                    + "If it comes, enter it here; if not, cancel and ask for a new one.")
            waitForItemPolished(dialog().contentItem)
            verify(child("step3Error").visible)
            verify(child("resetCodeField").activeFocus)

            typeInto(child("resetCodeField"), "1234")
            keyClick(Qt.Key_Return)
            tryCompare(dialog(), "opened", false, 10000)
            tryCompare(App.session, "authenticated", true, 15000)
        }

        function test_onlyTheEmailChannel() {
            const email = Harness.createAccount("mailonly", { phone: "" })
            openReset(email)
            mouseClick(child("step1Btn"))
            tryCompare(dialog(), "step", 2, 10000)
            waitForItemPolished(dialog().contentItem)
            verify(child("emailChannelBtn").visible)
            verify(!child("smsChannelBtn").visible)
        }

        function test_closingResetsTheDialog_data() {
            return [
                { tag: "cancel", how: "cancel" },
                { tag: "escape", how: "escape" },
                { tag: "press outside", how: "outside" }
            ]
        }

        function test_closingResetsTheDialog(data) {
            const email = Harness.createAccount("close")
            openReset(email)
            mouseClick(child("step1Btn"))
            tryCompare(dialog(), "step", 2, 10000)
            waitForItemPolished(dialog().contentItem)
            dialog().lastMessage = "left over"
            if (data.how === "cancel")
                mouseClick(findChild(dialog().contentItem, "step2Cancel"))
            else if (data.how === "escape")
                keyClick(Qt.Key_Escape)
            else
                mouseClick(stage, 5, 5)
            tryCompare(dialog(), "opened", false)
            compare(dialog().step, 1)
            compare(dialog().lastMessage, "")
            verify(!App.passwordReset.passwordResetBusy)
            verify(dialog().maskedEmail !== "")

            // The session was forgotten: a channel chosen now is refused.
            dialog().step = 2
            dialog().open()
            tryCompare(dialog(), "opened", true)
            mouseClick(child("emailChannelBtn"))
            compare(dialog().lastMessage, "Reset session expired. Please start over.")
        }

        // A reset the user closed is over: its late reply opens nothing on the next showing.
        function test_lateChoicesChangeNothing() {
            const email = Harness.createAccount("late")
            openReset(email)
            mouseClick(child("step1Btn"))
            dialog().close()
            verify(App.api.inFlightCount > 0)
            tryCompare(App.api, "inFlightCount", 0, 10000)
            compare(dialog().step, 1)
            mouseClick(child("forgotLink"))
            tryCompare(dialog(), "opened", true)
            verify(child("step1Btn").visible)
            verify(!child("emailChannelBtn").visible)
        }

        function test_emailGuess() {
            openReset("first@zentaloop.test")
            child("resetEmailField").text = "typed@zentaloop.test"
            dialog().close()
            tryCompare(dialog(), "opened", false)
            mouseClick(child("forgotLink"))
            tryCompare(dialog(), "opened", true)
            compare(child("resetEmailField").text, "typed@zentaloop.test")
            dialog().close()
            tryCompare(dialog(), "opened", false)
            openReset("second@zentaloop.test")
            compare(child("resetEmailField").text, "second@zentaloop.test")
        }

        function test_french() {
            Harness.setLanguage("fr")
            compare(child("signInBtn").text, "Se connecter")
            compare(child("forgotLink").text, "Mot de passe oublié\u202f?")
            compare(child("signUpLink").text, "Créer un compte")
            openReset("")
            compare(child("stepLine").text, "Étape 1 sur 3")
            compare(child("step1Btn").text, "Continuer")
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
            child("emailField").text = "nobody-" + Date.now() + "@zentaloop.test"
            child("passwordField").text = "secret"
            mouseClick(child("signInBtn"))
            tryCompare(page, "busy", false, 10000)
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(page, "error") !== "")

            const email = Harness.createAccount("shot", { phone: "+33612345678" })
            openReset(email)
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(stage.Window.window, "reset-step1") !== "")
            mouseClick(child("step1Btn"))
            tryCompare(dialog(), "step", 2, 10000)
            waitForItemPolished(dialog().contentItem)
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(stage.Window.window, "reset-step2") !== "")
            mouseClick(child("emailChannelBtn"))
            tryCompare(dialog(), "step", 3, 10000)
            waitForItemPolished(dialog().contentItem)
            typeInto(child("resetCodeField"), "0000")
            mouseClick(child("step3Btn"))
            tryVerify(() => dialog().lastMessage !== "", 10000)
            wait(Theme.animMedium * 2)
            verify(Harness.screenshot(stage.Window.window, "reset-step3") !== "")
        }
    }
}
