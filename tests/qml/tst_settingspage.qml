// harness: sip-rig
import QtQuick
import QtTest
import Qt.labs.settings
import Zentaloop

PageStage {
    id: stage

    TabChain {
        id: chain
    }

    TestCase {
        id: testCase

        property var page: null

        // Clicks Yes, or the button that refuses, in a confirmation dialog.
        function answer(dialog, yes) {
            tryCompare(dialog, "opened", true)
            const button = findChild(dialog.footer, yes ? "yesButton" : "refuseButton")
            settle(button)
            mouseClick(button)
            tryCompare(dialog, "visible", false)
        }

        // Waits until no layout above the item still has to place it.
        function settle(item) {
            for (let above = item; above; above = above.parent)
                waitForItemPolished(above)
        }

        function child(name) {
            const found = findChild(page, name)
            verify(found, "no item named " + name)
            return found
        }

        // Scrolls the page so the item is on screen, then clicks it.
        function click(item) {
            const flickable = child("settingsScroller").contentItem
            const top = item.mapToItem(flickable.contentItem, 0, 0).y
            flickable.contentY = Math.max(0, Math.min(top - 40, flickable.contentHeight - flickable.height))
            mouseClick(item)
        }

        function signIn(tag) {
            const email = Harness.createAccount(tag)
            App.auth.login(email, "pw-" + tag)
            tryCompare(App.session, "authenticated", true, 15000)
            return email
        }

        function type(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (const c of text)
                keyClick(c)
            compare(field.text, text)
        }

        function selectedSchemes() {
            return ["auto", "dark", "light"].filter(key => child("scheme_" + key).selected)
        }

        name: "SettingsPage"
        when: windowShown

        Component {
            id: pageComponent

            SettingsPage {
                width: stage.width
                height: stage.height
            }
        }

        Component {
            id: storedUi

            Settings {
                property string mode

                category: "ui"
            }
        }

        SignalSpy {
            id: deletedSpy

            signalName: "accountDeleted"
        }

        SignalSpy {
            id: replaySpy

            signalName: "replayOnboardingRequested"
        }

        function init() {
            page = createTemporaryObject(pageComponent, stage)
            deletedSpy.target = page
            deletedSpy.clear()
            replaySpy.target = page
            replaySpy.clear()
        }

        function cleanup() {
            App.auth.logout()
            // The page is gone, as if left: what it said of a support bundle goes.
            App.support.dismiss()
            Theme.mode = "auto"
            Harness.setLanguage("en")
        }

        function test_schemeButtons_data() {
            return [
                { tag: "dark", key: "dark" },
                { tag: "light", key: "light" },
                { tag: "auto", key: "auto" }
            ]
        }

        function test_schemeButtons(data) {
            Theme.mode = data.key === "dark" ? "light" : "dark"
            click(child("scheme_" + data.key))
            compare(Theme.mode, data.key)
            compare(selectedSchemes(), [data.key])
            // A click on the selected button changes nothing.
            click(child("scheme_" + data.key))
            compare(Theme.mode, data.key)

            // Theme keeps the choice in the settings store for the next run.
            tryVerify(() => {
                const stored = createTemporaryObject(storedUi, stage)
                return stored.mode === data.key
            }, 3000)
        }

        function test_unknownStoredModeSelectsNothing() {
            Theme.mode = "sepia"
            compare(selectedSchemes(), [])
            click(child("scheme_light"))
            compare(selectedSchemes(), ["light"])
        }

        // Choosing a language retranslates the open page at once.
        function test_languageSwitch() {
            const box = child("languageBox")
            const effective = child("effectiveLanguage")
            compare(box.currentText, "English")
            compare(effective.visible, false)

            box.activated(0)
            compare(App.i18n.language, "auto")
            compare(box.currentText, "System default")
            compare(effective.visible, true)
            compare(effective.text, "Currently displayed in: " + App.i18n.effectiveLanguage)

            const french = page.languages.findIndex(language => language.code === "fr")
            // Each language in its own name alone.
            compare(page.languages[french].label, "Français")
            const arabic = page.languages.find(language => language.code === "ar")
            compare(arabic.label, "العربية")
            box.activated(french)
            compare(App.i18n.language, "fr")
            compare(box.currentIndex, french)
            compare(effective.visible, false)
            compare(child("scheme_dark").text, "Sombre")
            compare(child("deleteAccountButton").text, "Supprimer mon compte")
            compare(child("currentCallerId").text, "Actuel\u202f: non défini")
            compare(page.languages[0].label, "Par défaut du système")
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            verify(Harness.screenshot(page, "language-list") !== "")
            box.popup.close()

            // A code the list does not hold selects the system default.
            App.i18n.setLanguage("xx")
            compare(box.currentIndex, 0)
        }

        function test_soundDevices() {
            const devices = App.settings.audioDevices
            const microphones = devices.filter(device => device.input)
            const speakers = devices.filter(device => device.output)
            const micBox = child("microphoneBox")
            const speakerBox = child("speakerBox")
            compare(micBox.count, microphones.length)
            compare(speakerBox.count, speakers.length)
            if (microphones.length === 0) {
                // Without a started stack there is no device and no selection.
                compare(App.settings.inputDeviceId, -1)
                compare(micBox.currentIndex, -1)
                compare(speakerBox.currentIndex, -1)
                skip("the SIP stack offers no sound device here")
            }
            compare(micBox.currentIndex,
                    microphones.findIndex(device => device.id === App.settings.inputDeviceId))
            const last = microphones.length - 1
            micBox.activated(last)
            compare(App.settings.inputDeviceId, microphones[last].id)
            compare(micBox.currentIndex, last)
            speakerBox.activated(0)
            compare(App.settings.outputDeviceId, speakers[0].id)
            compare(speakerBox.currentText, speakers[0].name)
        }

        function test_callerIdTwoSteps() {
            const email = signIn("settings-cid")
            const cidField = child("cidField")
            const request = child("requestButton")
            const step1 = child("callerIdStep1")
            const step2 = child("callerIdStep2")
            const message = child("callerIdMessage")
            compare(child("currentCallerId").text, "Current: not set")
            compare(step2.visible, false)

            type(cidField, "06123")
            compare(request.enabled, false)
            keyClick(Qt.Key_4)
            compare(request.enabled, true)

            // Blanks count for the button; the view model trims them away and sends nothing.
            cidField.text = "      "
            compare(request.enabled, true)
            click(request)
            compare(App.settings.callerIdState, 0)
            compare(App.api.inFlightCount, 0)
            compare(child("callerIdMessage").visible, false)

            // A refused number stays in step 1 with the service's reason.
            cidField.text = "123456"
            click(request)
            tryCompare(message, "visible", true)
            compare(message.text, "Invalid phone number")
            compare(message.color, Theme.accentRedText)
            compare(step1.visible, true)

            // A number of this run's own: the service refuses one another account holds, and
            // the accounts of earlier runs stay in the shared double.
            const number = "+33 6 " + String(Date.now() % 100000000).padStart(8, "0").match(/../g).join(" ")
            type(cidField, number)
            click(request)
            tryCompare(step2, "visible", true)
            compare(step1.visible, false)
            compare(message.text, "A confirmation code has been sent to " + number + " by SMS. Enter it below to confirm.")
            compare(message.color, Theme.accentGreenText)
            compare(child("codeFor").text, "Code for " + number)

            const codeField = child("codeField")
            const confirm = child("confirmCodeButton")
            type(codeField, "999")
            compare(confirm.enabled, false)
            keyClick(Qt.Key_9)
            compare(confirm.enabled, true)
            keyClick(Qt.Key_Return)
            tryCompare(message, "text", "Invalid code — please double-check the SMS and retry.")
            compare(message.color, Theme.accentRedText)
            compare(step2.visible, true)
            compare(codeField.text, "9999")

            type(codeField, "1234")
            click(confirm)
            tryCompare(message, "text", "Caller ID confirmed. New calls will use this number.")
            compare(message.color, Theme.accentGreenText)
            compare(step1.visible, true)
            compare(child("currentCallerId").text, "Current: " + number)
            // The next change starts clean: no number to request again, no code left over, and
            // the confirmation goes once the user types another number.
            compare(cidField.text, "")
            compare(child("requestButton").enabled, false)
            verify(cidField.activeFocus)
            compare(codeField.text, "")
            keyClick(Qt.Key_0)
            compare(message.visible, false)
        }

        // Tab reaches every control of the page, and the scroll view brings each into sight;
        // each caller-ID step's field takes the focus when the step shows.
        function test_keyboard() {
            signIn("settings-keys")
            child("cidField").text = "+33 6 " + String(Date.now() % 100000000).padStart(8, "0").match(/../g).join(" ")
            child("scheme_auto").forceActiveFocus(Qt.TabFocusReason)
            const flickable = child("settingsScroller").contentItem
            const names = []
            for (let i = 0; i < 12; ++i) {
                const stop = chain.walk(testCase, page, 1, false)[0]
                if (!chain.inside(page, stop))
                    continue
                names.push(stop.objectName)
                const box = stop.mapToItem(flickable, 0, 0, stop.width, stop.height)
                verify(box.y >= 0 && box.y + box.height <= flickable.height, stop.objectName + " is in sight")
            }
            for (const name of ["languageBox", "microphoneBox", "speakerBox",
                                "cidField", "requestButton", "supportButton", "replayOnboardingButton",
                                "deleteAccountButton"])
                verify(names.indexOf(name) >= 0, name + " reached; reached " + names)
            child("requestButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => child("codeField").activeFocus, 10000, "the code field on step 2")
            child("cancelCodeButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(child("cidField").activeFocus)
        }

        // The colour schemes are one radio group: one Tab stop, on the choice in force, whose
        // arrows pick the neighbour (round the ends).
        function test_schemeGroupByKeyboard_data() {
            return [
                { tag: "dark, right", mode: "dark", key: Qt.Key_Right, to: "light" },
                { tag: "dark, left", mode: "dark", key: Qt.Key_Left, to: "auto" },
                { tag: "light, right wraps", mode: "light", key: Qt.Key_Right, to: "auto" },
                { tag: "auto, up wraps", mode: "auto", key: Qt.Key_Up, to: "light" },
                { tag: "auto, down", mode: "auto", key: Qt.Key_Down, to: "dark" },
                { tag: "unknown mode starts on the first", mode: "sepia", first: "auto", key: Qt.Key_Right, to: "dark" }
            ]
        }

        function test_schemeGroupByKeyboard(data) {
            Theme.mode = data.mode
            page.forceActiveFocus()
            const first = child("scheme_" + (data.first || data.mode))
            verify(first.activeFocus, "the page starts on the choice in force")
            keyClick(data.key)
            compare(Theme.mode, data.to)
            const moved = child("scheme_" + data.to)
            verify(moved.activeFocus)
            verify(moved.visualFocus)
            compare(selectedSchemes(), [data.to])
            keyClick(Qt.Key_Tab)
            verify(child("languageBox").activeFocus, "one Tab leaves the group")
            keyClick(Qt.Key_Backtab)
            verify(moved.activeFocus, "Backtab comes back to the choice in force")
        }

        function test_callerIdCancel() {
            signIn("settings-cancel")
            child("cidField").text = "+33 6 11 22 33 44"
            click(child("requestButton"))
            tryCompare(child("callerIdStep2"), "visible", true)
            child("codeField").text = "12"
            click(child("cancelCodeButton"))
            compare(child("codeField").text, "")
            compare(child("callerIdStep1").visible, true)
            compare(child("callerIdMessage").visible, false)
        }

        // A change left half-way by one user is not shown to the next one.
        function test_callerIdForgottenAtSignOut() {
            signIn("settings-first")
            child("cidField").text = "+33 6 55 44 33 22"
            click(child("requestButton"))
            tryCompare(child("callerIdStep2"), "visible", true)
            child("codeField").text = "12"

            App.auth.logout()
            compare(child("codeField").text, "")
            compare(child("cidField").text, "")
            compare(child("callerIdMessage").visible, false)
            compare(child("callerIdStep1").visible, true)
            signIn("settings-second")
            compare(child("callerIdMessage").visible, false)
            compare(child("callerIdStep2").visible, false)
        }

        function test_support() {
            const toast = child("supportToast")
            compare(toast.visible, false)
            const drafts = Harness.mailDrafts.length
            click(child("supportButton"))
            compare(toast.visible, true)
            compare(Harness.mailDrafts.length, drafts + 1)
            compare(child("supportToastText").text,
                    "Your mail client should be opening with a draft to " + App.support.supportEmail + ".")
            compare(child("supportError").visible, false)
            const first = child("bundlePath").text
            verify(first.indexOf("support-bundle-") > 0, first)
            compare(child("bundlePath").readOnly, true)
            wait(1100)
            click(child("supportButton"))
            compare(toast.visible, true)
            verify(child("bundlePath").text !== first)

            // The path is a named field the keyboard reaches; Copy puts it whole on the clipboard.
            const path = child("bundlePath")
            compare(path.Accessible.name, "Log bundle")
            verify(path.activeFocusOnTab)
            click(child("copyBundlePathButton"))
            const paste = createTemporaryQmlObject("import QtQuick; TextInput {}", page)
            paste.paste()
            compare(paste.text, path.text)
            compare(path.selectedText, "")

            // The note stays however long the user takes to read it, and goes once they leave.
            wait(200)
            compare(toast.visible, true)
            page.visible = false
            compare(toast.visible, false)
            page.visible = true
            compare(toast.visible, false)
        }

        // Where one user's bundle went is not left for the next one to see.
        function test_supportNoteGoesAtSignOut() {
            signIn("settings-support")
            click(child("supportButton"))
            compare(child("supportToast").visible, true)
            verify(child("bundlePath").text !== "")
            App.auth.logout()
            compare(child("supportToast").visible, false)
            compare(child("bundlePath").text, "")
        }

        // Without a mail program the bundle is still written, and the note says what to do.
        function test_supportWithoutAMailProgram() {
            Harness.setMailProgram(false)
            click(child("supportButton"))
            Harness.setMailProgram(true)
            compare(child("supportToast").visible, true)
            compare(child("supportToastText").text,
                    "No mail program could be opened. Please write to " + App.support.supportEmail
                    + " and attach the log bundle.")
            verify(child("bundlePath").text.indexOf("support-bundle-") > 0)
            verify(Harness.screenshot(child("supportToast"), "no-mail-program") !== "")
            Harness.setLanguage("fr")
            compare(child("supportToastText").text,
                    "Aucun programme de messagerie n’a pu être ouvert. Écrivez à "
                    + App.support.supportEmail + " et joignez l’archive de logs.")
            verify(Harness.screenshot(child("supportToast"), "no-mail-program") !== "")
        }

        function test_deleteAccount() {
            const email = signIn("settings-delete")
            const button = child("deleteAccountButton")
            const dialog = child("confirmDelete")
            const result = child("deleteResult")

            // "No" sends nothing.
            click(button)
            answer(dialog, false)
            wait(100)
            compare(App.api.inFlightCount, 0)
            compare(Harness.serviceAccount(email).email, email)

            // A failure stays on the page, and the button is there for another try.
            Harness.forceReply({ script: "delete_account.php", login: email, http500: true, times: 1 })
            click(button)
            answer(dialog, true)
            tryCompare(result, "visible", true)
            tryCompare(button, "enabled", true)
            verify(result.text !== "Account deleted.")
            compare(deletedSpy.count, 0)

            Harness.forceReply({ script: "delete_account.php", login: email, delayMs: 400, times: 1 })
            click(button)
            answer(dialog, true)
            compare(button.text, "Deleting…")
            compare(button.enabled, false)
            tryCompare(deletedSpy, "count", 1)
            compare(result.text, "Account deleted.")
        }

        // "Delete account?" opens with the keyboard on No, with its ring, also after the last
        // opening left it on Yes; Space then deletes nothing.
        function test_deleteQuestionReopensOnNo() {
            const email = signIn("settings-safe")
            const dialog = child("confirmDelete")
            // Left on Yes, then on No itself, then opened again.
            for (let opening = 1; opening <= 3; ++opening) {
                click(child("deleteAccountButton"))
                tryCompare(dialog, "opened", true)
                const no = findChild(dialog.footer, "refuseButton")
                tryVerify(() => no.activeFocus, 5000, "opening " + opening + ": No has the keyboard")
                verify(no.visualFocus && findChild(no, "focusMark").visible, "opening " + opening + ": with its ring")
                if (opening === 1)
                    findChild(dialog.footer, "yesButton").forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Escape)
                tryCompare(dialog, "visible", false)
            }
            click(child("deleteAccountButton"))
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Space)
            tryCompare(dialog, "visible", false)
            compare(App.api.inFlightCount, 0)
            compare(Harness.serviceAccount(email).email, email)
        }

        // A message that appears below what the page shows is scrolled into sight: the caller
        // ID's refusal, and the support note.
        function test_messagesComeIntoView() {
            const email = signIn("settings-sight")
            page.height = 480
            const flickable = child("settingsScroller").contentItem
            const inSight = item => {
                const box = item.mapToItem(flickable, 0, 0, item.width, item.height)
                return item.visible && box.y >= 0 && box.y + box.height <= flickable.height + 1
            }
            const request = child("requestButton")
            child("cidField").text = "123456"
            // The refusal comes once the page shows the button at its bottom edge.
            Harness.forceReply({ script: "set_callerid.php", login: email, delayMs: 300, times: 1 })
            click(request)
            flickable.contentY = request.mapToItem(flickable.contentItem, 0, 0).y
                                 - flickable.height + request.height
            verify(!inSight(child("callerIdMessage")) || !child("callerIdMessage").visible)
            const message = child("callerIdMessage")
            tryVerify(() => inSight(message), 10000, "the caller ID's refusal is in sight")
            compare(message.text, "Invalid phone number")

            const support = child("supportButton")
            click(support)
            const note = child("supportToast")
            tryVerify(() => inSight(note), 5000, "the support note is in sight")
        }

        // The code step opens on its field and buttons at the smallest window's page size, also
        // when the service's words below them (a reply that did not say whether a code went out)
        // are taller than the page: the message shows as far as the field with the keyboard
        // allows.
        function test_aCodeStepOpensOnItsField() {
            const email = signIn("settings-code-step")
            page.width = 280
            page.height = 424
            type(child("cidField"), "+33612345670")
            Harness.forceReply({ script: "set_callerid.php", login: email, times: 1,
                                 body: "Our SMS gateway is slow today and your request waits in a queue. ".repeat(6) })
            keyClick(Qt.Key_Return)
            const message = child("callerIdMessage")
            tryVerify(() => child("callerIdStep2").visible && message.text.includes("SMS gateway"), 10000)
            settle(message)
            verify(message.height > page.height / 2, "the message is " + message.height + " tall")
            verify(child("codeField").activeFocus)
            for (const name of ["codeField", "confirmCodeButton", "cancelCodeButton"])
                tryVerify(() => Harness.sightFault(child(name)) === "", 3000, name + " shows whole")
            verify(Harness.screenshot(page, "tall-code-step") !== "")
        }

        // "Delete account?" left open over the sign-in page would delete the next account.
        function test_deleteQuestionClosesAtSignOut() {
            signIn("settings-question")
            const dialog = child("confirmDelete")
            click(child("deleteAccountButton"))
            tryCompare(dialog, "opened", true)
            App.auth.logout()
            tryCompare(dialog, "visible", false)
        }

        function test_replayOnboarding() {
            click(child("replayOnboardingButton"))
            compare(replaySpy.count, 1)
        }

        function test_screenshots() {
            signIn("settings-shots")
            child("cidField").text = "+33 6 40 50 60 70"
            click(child("requestButton"))
            tryCompare(child("callerIdStep2"), "visible", true)
            click(child("supportButton"))
            const flickable = child("settingsScroller").contentItem
            for (const look of [["light", "en"], ["dark", "en"], ["light", "fr"], ["dark", "fr"]]) {
                Theme.mode = look[0]
                Harness.setLanguage(look[1])
                // Colours change with a short animation.
                wait(Theme.animMedium + 50)
                for (const part of [0, 1, 2]) {
                    flickable.contentY = Math.min(part * (flickable.height - 60),
                                                  flickable.contentHeight - flickable.height)
                    verify(Harness.screenshot(page, "part" + part) !== "")
                }
            }
            click(child("deleteAccountButton"))
            tryCompare(child("confirmDelete"), "opened", true)
            verify(Harness.screenshot(page, "delete") !== "")
            answer(child("confirmDelete"), false)
        }
    }
}
