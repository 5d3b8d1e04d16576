// harness: real-app
import QtQuick
import QtTest
import Zentaloop

// Where the keyboard is after an error and after a layer goes, in the window over the real view
// models and the service double. After an error the focus is on what is to be corrected (its
// text selected for retyping), and the error is said there, inside the dialog the focus is in,
// as an alert. A layer closed by a key hands the focus back ringed, as focus moved by Tab is; one
// closed by a click hands it back without a ring.
Item {
    id: stage

    Component {
        id: mainComponent

        Main {}
    }

    TestCase {
        id: test

        property var window: null

        function createWindow() {
            Harness.removeStoredValue("ui/lastPageIndex")
            Harness.setStoredValue("onboarding/seenEmails", App.session.authenticated ? App.session.email
                                                                                      : "_anon_")
            window = createTemporaryObject(mainComponent, null)
            verify(window)
            window.requestActivate()
            tryVerify(() => window.active, 5000, "the window is active")
            Harness.waitForFrame(window.contentItem)
            return window
        }

        function item(name, root) {
            const found = findChild(root || window.contentItem, name)
            verify(found, name)
            return found
        }

        function signIn(tag) {
            const email = Harness.createAccount(tag, { balance: 12.5, currency: "EUR" })
            App.auth.login(email, "pw-" + tag)
            tryCompare(App.session, "authenticated", true, 15000)
            return email
        }

        function showTab(index) {
            item("pages").currentIndex = index
            const page = item("pages").children[index].item
            tryVerify(() => page.visible)
            return page
        }

        function typeInto(field, text) {
            field.forceActiveFocus(Qt.TabFocusReason)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c)
        }

        // The control has the keyboard and shows it: a control by its visual focus, a plain item
        // (a row, a link) by its active focus.
        function ringed(control) {
            return control.activeFocus && (control.visualFocus === undefined || control.visualFocus)
        }

        function pressed(control) {
            control.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
        }

        function opened(popup) {
            tryCompare(popup, "opened", true)
            return popup
        }

        function closed(popup) {
            tryCompare(popup, "visible", false)
        }

        function uniquePhone() {
            return "+336" + String(Date.now() % 100000000).padStart(8, "0")
        }

        name: "FocusAfter"
        when: windowShown

        // Accessibility on from the start, as with a screen reader running.
        function initTestCase() {
            Harness.accessible(stage)
        }

        function cleanup() {
            Harness.setLanguage("en")
            Theme.mode = "light"
            if (App.session.authenticated)
                App.auth.logout()
            tryCompare(App.session, "authenticated", false)
            App.signUp.cancelSignUp()
        }

        // A layer closed by a key gives the control it came from its focus back, ringed.
        function test_layerClosedByAKey_data() {
            return [
                { tag: "the contact form, Escape", signedIn: true, tab: 4, control: "addButton",
                  layer: "formDialog", close: () => keyClick(Qt.Key_Escape) },
                { tag: "the contact form, Cancel", signedIn: true, tab: 4, control: "addButton",
                  layer: "formDialog", close: layer => pressed(item("cancelButton", layer.footer)) },
                { tag: "the vCard picker, Escape", signedIn: true, tab: 4, control: "importButton",
                  layer: "importPicker", close: () => keyClick(Qt.Key_Escape) },
                { tag: "the vCard picker, Return on a file", signedIn: true, tab: 4, control: "importButton",
                  layer: "importPicker", close: layer => pickFile(layer) },
                { tag: "the account deletion question, Escape", signedIn: true, tab: 5,
                  control: "deleteAccountButton", layer: "confirmDelete", close: () => keyClick(Qt.Key_Escape) },
                { tag: "the password reset, Escape", signedIn: false, control: "forgotLink", layer: "resetDialog",
                  close: () => keyClick(Qt.Key_Escape) },
                { tag: "the held top-up question, Escape", signedIn: true, tab: 3, control: "confirmButton",
                  layer: "heldDialog", prepare: page => confirmingOverHeld(page), close: () => keyClick(Qt.Key_Escape) },
                { tag: "the held top-up question, No", signedIn: true, tab: 3, control: "confirmButton",
                  layer: "heldDialog", prepare: page => confirmingOverHeld(page),
                  close: layer => pressed(item("refuseButton", layer.footer)) }
            ]
        }

        // A top-up's confirmation to a number whose last top-up may have gone through: Confirm &
        // send asks first.
        function confirmingOverHeld(page) {
            const toConfirmation = () => {
                typeInto(item("phoneField", page), "+2250700000" + String(Date.now() % 1000).padStart(3, "0"))
                keyClick(Qt.Key_Return)
                tryVerify(() => findChild(page, "amountTile0") && findChild(page, "amountTile0").visible, 10000)
                pressed(item("amountTile0", page))
                tryCompare(page, "phase", 3 /* Confirming */, 10000)
            }
            toConfirmation()
            Harness.forceReply({ login: App.session.email, script: "airtime.php", times: 1, gateway: 504,
                                 process: true })
            pressed(item("confirmButton", page))
            tryCompare(page, "phase", 6 /* Failed */, 10000)
            const number = item("phoneField", page).text
            pressed(item("startOverButton", page))
            typeInto(item("phoneField", page), number)
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(page, "amountTile0") && findChild(page, "amountTile0").visible, 10000)
            pressed(item("amountTile0", page))
            tryCompare(page, "phase", 3 /* Confirming */, 10000)
        }

        function pickFile(picker, name) {
            picker.currentFolder = Qt.resolvedUrl("data")
            const list = item("pickerList", picker.contentItem)
            tryVerify(() => !picker.loading && list.count > 0, 5000, "the picker lists data/")
            for (let row = 0; row < list.count; ++row) {
                if (item("pickerRow" + row, list).Accessible.name.startsWith("file " + (name ?? "contacts.vcf")))
                    list.currentIndex = row
            }
            list.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
        }

        function test_layerClosedByAKey(data) {
            if (data.signedIn) {
                signIn("focusafter")
                App.contacts.resetAll()
            }
            createWindow()
            const page = data.signedIn ? showTab(data.tab) : item("loginPage")
            if (data.prepare)
                data.prepare(page)
            const control = item(data.control, page)
            pressed(control)
            const layer = opened(item(data.layer, page))
            data.close(layer)
            closed(layer)
            tryVerify(() => ringed(control), 5000, data.control + " has the keyboard back, ringed")
        }

        // A layer closed by a click gives the focus back without a ring: the pointer leaves none.
        function test_layerClosedByAClick() {
            signIn("focusafter-click")
            createWindow()
            const page = showTab(4)
            const add = item("addButton", page)
            mouseClick(add)
            const form = opened(item("formDialog", page))
            mouseClick(item("cancelButton", form.footer))
            closed(form)
            tryVerify(() => add.activeFocus, 5000, "Add contact has the keyboard back")
            verify(!add.visualFocus, "no ring after a click")
        }

        // Each error of a form leaves the keyboard on what is to be corrected, its text selected
        // so the next keys replace it; the keys typed next reach it.
        function test_focusAfterAnError_data() {
            return [
                { tag: "sign-in, a wrong password", field: "passwordField", typed: "ab" },
                { tag: "sign-up, an address already taken", field: "emailField", typed: "ab" },
                { tag: "sign-up, a refused number", field: "phoneField", typed: "+1" },
                { tag: "sign-up, a wrong code", field: "codeField", typed: "12" },
                { tag: "password reset, an unknown address", field: "resetEmailField", typed: "ab" },
                { tag: "password reset, a channel refused", field: "emailChannelBtn", typed: "" },
                { tag: "password reset, a wrong code", field: "resetCodeField", typed: "12" },
                { tag: "caller ID, a refused number", field: "cidField", typed: "12" },
                { tag: "caller ID, a wrong code", field: "codeField", typed: "12" },
                { tag: "top-up, an offer refused", field: "phoneField", typed: "+1" },
                { tag: "contact form, no number", field: "phoneField0", typed: "+1" },
                { tag: "contact form, a number already saved", field: "phoneField1", typed: "+1" }
            ]
        }

        function test_focusAfterAnError(data) {
            const field = makeError(data.tag)
            tryVerify(() => field.activeFocus, 10000, data.field + " has the keyboard after the error")
            compare(field.objectName, data.field)
            if (data.typed === "") {
                verify(ringed(field), "ringed")
                return
            }
            compare(field.selectedText, field.text, "its text is selected for retyping")
            for (const c of data.typed)
                keyClick(c)
            compare(field.text, data.typed)
        }

        // Brings the window to the error of the row and returns the field it concerns.
        function makeError(tag) {
            switch (tag) {
            case "sign-in, a wrong password": {
                const email = Harness.createAccount("focusafter-password", {})
                createWindow()
                const login = item("loginPage")
                item("emailField", login).text = email
                typeInto(item("passwordField", login), "wrong")
                keyClick(Qt.Key_Return)
                tryVerify(() => item("errorLine", login).visible, 10000)
                return item("passwordField", login)
            }
            case "sign-up, an address already taken":
            case "sign-up, a refused number":
            case "sign-up, a wrong code":
                return signUpError(tag)
            case "password reset, an unknown address":
            case "password reset, a wrong code":
                return resetError(tag)
            case "password reset, a channel refused": {
                // No reset under way for the channel (it expired): refused at once.
                createWindow()
                const login = item("loginPage")
                const dialog = item("resetDialog", login)
                pressed(item("forgotLink", login))
                opened(dialog)
                dialog.maskedEmail = "ua***@zentaloop.test"
                dialog.step = 2
                pressed(item("emailChannelBtn", login))
                tryVerify(() => dialog.lastMessage !== "", 10000)
                verify(item("step2Error", login).visible)
                return item("emailChannelBtn", login)
            }
            case "top-up, an offer refused": {
                const email = signIn("focusafter-topup")
                createWindow()
                const airtime = showTab(3)
                typeInto(item("phoneField", airtime), "+2250712345678")
                keyClick(Qt.Key_Return)
                tryCompare(airtime, "phase", 1 /* Listing */, 10000)
                Harness.forceReply({ login: email, script: "airtime.php", times: 1,
                                     json: { error: "Amount not available for this operator" } })
                tryVerify(() => findChild(airtime, "amountTile0"), 10000, "the amounts arrived")
                item("amountTile0", airtime).forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
                tryCompare(airtime, "phase", 6 /* Failed */, 10000)
                return item("phoneField", airtime)
            }
            case "contact form, no number":
            case "contact form, a number already saved":
                return contactFormError(tag)
            default:
                return callerIdError(tag)
            }
        }

        // The second number field holds the number, the first stays blank: the field to correct
        // is the first with a number in it.
        function contactFormError(tag) {
            signIn("focusafter-form")
            App.contacts.resetAll()
            const saved = "+33612345678"
            if (tag === "contact form, a number already saved")
                verify(App.contacts.addContact("Saved", [saved], ""))
            createWindow()
            const contacts = showTab(4)
            pressed(item("addButton", contacts))
            const form = opened(item("formDialog", contacts))
            keyClick("X")
            if (tag === "contact form, a number already saved") {
                pressed(item("addPhoneButton", form.contentItem))
                tryVerify(() => findChild(form.contentItem, "phoneField1"))
                item("phoneField1", form.contentItem).text = saved
            }
            pressed(item("confirmButton", form.footer))
            tryVerify(() => item("errorLabel", form.contentItem).text !== "", 10000)
            return item(tag === "contact form, no number" ? "phoneField0" : "phoneField1", form.contentItem)
        }

        function signUpError(tag) {
            const taken = tag === "sign-up, an address already taken"
            const existing = Harness.createAccount("focusafter-taken", {})
            createWindow()
            window.showSignUp = true
            const page = item("registerPage")
            tryVerify(() => page.visible && item("emailField", page).activeFocus)
            typeInto(item("emailField", page), taken ? existing : "focusafter-" + Date.now() + "@zentaloop.test")
            typeInto(item("passwordField", page), "longenough")
            keyClick(Qt.Key_Return)
            if (taken) {
                tryVerify(() => item("errorRow", page).visible, 10000)
                return item("emailField", page)
            }
            tryCompare(page, "step", SignUpVM.PhoneStep, 10000)
            const phone = item("phoneField", page)
            tryVerify(() => phone.activeFocus)
            typeInto(phone, tag === "sign-up, a refused number" ? "+1234567" : uniquePhone())
            keyClick(Qt.Key_Return)
            if (tag === "sign-up, a refused number") {
                tryVerify(() => item("errorRow", page).visible, 10000)
                return phone
            }
            tryCompare(page, "step", SignUpVM.CodeStep, 10000)
            typeInto(item("codeField", page), "9999")
            keyClick(Qt.Key_Return)
            tryVerify(() => item("errorRow", page).visible, 10000)
            return item("codeField", page)
        }

        function resetError(tag) {
            const email = Harness.createAccount("focusafter-reset", { phone: "+33612345678" })
            createWindow()
            const login = item("loginPage")
            const dialog = item("resetDialog", login)
            item("emailField", login).text = tag === "password reset, a wrong code" ? email
                                                                                      : "nobody-" + Date.now() + "@zentaloop.test"
            pressed(item("forgotLink", login))
            opened(dialog)
            // Continue by a click: the keyboard leaves the field, and comes back to it.
            mouseClick(item("step1Btn", login))
            if (tag === "password reset, an unknown address") {
                tryVerify(() => dialog.lastMessage !== "", 10000)
                return item("resetEmailField", login)
            }
            tryCompare(dialog, "step", 2, 10000)
            mouseClick(item("emailChannelBtn", login))
            tryCompare(dialog, "step", 3, 10000)
            typeInto(item("resetCodeField", login), "9999")
            mouseClick(item("step3Btn", login))
            tryVerify(() => dialog.lastMessage !== "", 10000)
            return item("resetCodeField", login)
        }

        // The contact form's refusal is the form's: said inside it in the language of the moment,
        // nothing of it on the page beneath, nor left there once the form is closed.
        function test_contactFormRefusalStaysInTheForm() {
            const field = contactFormError("contact form, no number")
            const contacts = item("contactsPage")
            const form = item("formDialog", contacts)
            const said = item("errorLabel", form.contentItem)
            const english = said.text
            compare(english, "A phone number is required.")
            verify(!item("errorBanner", contacts).visible, "nothing of it on the page beneath")
            Harness.setLanguage("fr")
            tryVerify(() => said.text !== english && said.text === App.contacts.lastError, 5000,
                      "the refusal follows the language: " + said.text)
            verify(field.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(form, "visible", false)
            verify(!item("errorBanner", contacts).visible, "nor once the form is closed")
            compare(App.contacts.lastError, "")
        }

        function callerIdError(tag) {
            signIn("focusafter-cid")
            createWindow()
            const settings = showTab(5)
            const cid = item("cidField", settings)
            if (tag === "caller ID, a refused number") {
                typeInto(cid, "123456")
                mouseClick(item("requestButton", settings))
                tryVerify(() => item("callerIdMessage", settings).text !== "", 10000)
                return cid
            }
            typeInto(cid, uniquePhone())
            mouseClick(item("requestButton", settings))
            tryVerify(() => item("callerIdStep2", settings).visible, 10000)
            const code = item("codeField", settings)
            typeInto(code, "9999")
            mouseClick(item("confirmCodeButton", settings))
            tryVerify(() => !App.settings.callerIdOk && item("callerIdMessage", settings).text !== "", 10000)
            return code
        }

        // The errors of the other forms read to a screen reader as alerts named by their text,
        // said as they show wherever the focus is.
        function test_errorsReadAsAlerts_data() {
            return [
                { tag: "SMS, a refused send", error: "errorLine" },
                { tag: "top-up, an offer refused", error: "errorLine" },
                { tag: "contact form, no number", error: "errorLabel" },
                { tag: "vCard import, a file without contacts", error: "errorBanner" },
                { tag: "account deletion, refused", error: "deleteResult" },
                { tag: "caller ID, a refused number", error: "callerIdMessage" },
                { tag: "caller ID, a wrong code", error: "callerIdMessage" },
                { tag: "support, no bundle written", error: "supportError" }
            ]
        }

        function test_errorsReadAsAlerts(data) {
            let error = null
            switch (data.tag) {
            case "SMS, a refused send": {
                const email = signIn("focusafter-sms")
                createWindow()
                const sms = showTab(2)
                Harness.forceReply({ login: email, script: "sms.php", body: "KO", times: 1 })
                item("destField", sms).text = "+33612345678"
                item("bodyField", sms).text = "Hello"
                pressed(item("sendButton", sms))
                error = item(data.error, sms)
                break
            }
            case "top-up, an offer refused":
                makeError(data.tag)
                error = item(data.error, item("airtimePage"))
                break
            case "support, no bundle written": {
                signIn("focusafter-support")
                createWindow()
                const settings = showTab(5)
                Harness.blockSupportBundles(10)
                pressed(item("supportButton", settings))
                error = item(data.error, settings)
                break
            }
            case "caller ID, a refused number":
            case "caller ID, a wrong code":
                makeError(data.tag)
                error = item(data.error, item("settingsPage"))
                break
            case "contact form, no number": {
                signIn("focusafter-form")
                createWindow()
                const contacts = showTab(4)
                pressed(item("addButton", contacts))
                const form = opened(item("formDialog", contacts))
                keyClick("X")
                pressed(item("confirmButton", form.footer))
                error = item(data.error, form.contentItem)
                break
            }
            case "account deletion, refused": {
                const email = signIn("focusafter-delete")
                createWindow()
                const settings = showTab(5)
                Harness.forceReply({ script: "delete_account.php", login: email, http500: true, times: 1 })
                pressed(item("deleteAccountButton", settings))
                const question = opened(item("confirmDelete", settings))
                pressed(item("yesButton", question.footer))
                error = item(data.error, settings)
                break
            }
            case "vCard import, a file without contacts": {
                signIn("focusafter-import")
                App.contacts.resetAll()
                createWindow()
                const contacts = showTab(4)
                pressed(item("importButton", contacts))
                const picker = opened(item("importPicker", contacts))
                pickFile(picker, "empty.vcf")
                closed(picker)
                error = item(data.error, contacts)
                break
            }
            }
            tryVerify(() => error.visible && error.text !== "", 10000, "the error shows")
            const read = Harness.accessible(error)
            compare(read.role, Accessible.AlertMessage)
            compare(read.name, error.text)
        }

        // An account deletion the service carried out before the connection dropped is not sent
        // again: the page says the outcome is unknown and how to check, as an alert, and the
        // keyboard is back on the button, ringed.
        function test_deletionCutOffAfterTheServiceActed() {
            const email = signIn("focusafter-cutoff")
            createWindow()
            const settings = showTab(5)
            Harness.forceReply({ script: "delete_account.php", login: email, process: true, reset: true, times: 1 })
            const button = item("deleteAccountButton", settings)
            pressed(button)
            const question = opened(item("confirmDelete", settings))
            pressed(item("yesButton", question.footer))
            closed(question)

            const result = item("deleteResult", settings)
            tryCompare(result, "text", "The service's reply did not say whether your account was deleted. "
                       + "Sign out and sign in again to check: a deleted account can no longer sign in.", 10000)
            verify(result.visible)
            const read = Harness.accessible(result)
            compare(read.role, Accessible.AlertMessage)
            compare(read.name, result.text)
            tryVerify(() => ringed(button), 5000, "the button has the keyboard, with its ring")
            compare(Harness.focusFault(window), "")

            wait(300)
            compare(Harness.requestCount(email, "delete_account.php"), 1)
            compare(Harness.serviceAccount(email).email, undefined)
            verify(App.session.authenticated)
        }

        // The reset dialog's refusal is said inside the dialog, to a screen reader as an alert
        // of the dialog, and nothing of it on the sign-in card beneath; the sign-up's beside
        // the step, as an alert too. Shot in both looks and both languages.
        function test_errorsSaidWhereTheFocusIs_data() {
            return [
                { tag: "English, light", language: "en", mode: "light",
                  refused: "We couldn't find a reset target for this address." },
                { tag: "French, dark", language: "fr", mode: "dark",
                  refused: "Aucun moyen de réinitialisation trouvé pour cette adresse." }
            ]
        }

        function test_errorsSaidWhereTheFocusIs(data) {
            Harness.setLanguage(data.language)
            Theme.mode = data.mode
            createWindow()
            const login = item("loginPage")
            const dialog = item("resetDialog", login)
            item("emailField", login).text = "nobody-" + Date.now() + "@zentaloop.test"
            pressed(item("forgotLink", login))
            opened(dialog)
            keyClick(Qt.Key_Return)
            const error = item("step1Error", login)
            tryCompare(error, "visible", true, 10000)
            compare(error.text, data.refused)
            verify(item("resetEmailField", login).activeFocus)
            let inside = false
            for (let it = error; it; it = it.parent)
                inside = inside || it === dialog.contentItem
            verify(inside, "the error is inside the dialog")
            const read = Harness.accessible(error)
            compare(read.role, Accessible.AlertMessage)
            compare(read.name, data.refused)
            verify(read.ancestors.some(up => up.role === Accessible.Dialog), JSON.stringify(read.ancestors))
            for (const line of ["errorLine", "statusLine", "unconfirmedLine"])
                verify(!item(line, login).visible, line + " on the card beneath says nothing")
            Harness.waitForFrame(window.contentItem)
            verify(Harness.screenshot(window.contentItem, "reset-refused") !== "")
            keyClick(Qt.Key_Escape)
            closed(dialog)

            window.showSignUp = true
            const page = item("registerPage")
            tryVerify(() => page.visible)
            App.signUp.submitSignUpCode("9999")
            const row = item("errorRow", page)
            tryCompare(row, "visible", true, 10000)
            const said = Harness.accessible(row)
            compare(said.role, Accessible.AlertMessage)
            compare(said.name, row.text)
            Harness.waitForFrame(window.contentItem)
            verify(Harness.screenshot(window.contentItem, "sign-up-refused") !== "")
        }
    }
}
