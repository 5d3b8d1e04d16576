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

        property var form: null

        // Dialog parts are not visual children of the dialog: look in each of them.
        function lookUp(name) {
            for (const part of [form.contentItem, form.header, form.footer]) {
                const found = part.objectName === name ? part : findChild(part, name)
                if (found)
                    return found
            }
            return null
        }

        // Waits until no layout above the item still has to place it.
        function settle(item) {
            for (let above = item; above; above = above.parent)
                waitForItemPolished(above)
        }

        function child(name) {
            const found = lookUp(name)
            verify(found, "no item named " + name)
            return found
        }

        function openForm(index) {
            form.editIndex = index
            form.open()
            tryCompare(form, "opened", true)
        }

        function phoneFields() {
            const fields = []
            for (let i = 0; lookUp("phoneField" + i); ++i)
                fields.push(lookUp("phoneField" + i).text)
            return fields
        }

        // Clicks once the dialog has settled: adding or removing a row resizes and re-centres it.
        function click(name) {
            const item = child(name)
            settle(item)
            mouseClick(item)
        }

        function confirm() {
            click("confirmButton")
        }

        name: "ContactFormDialog"
        when: windowShown

        Component {
            id: formComponent

            ContactFormDialog {}
        }

        // The address book takes changes only while someone is signed in.
        function initTestCase() {
            App.auth.login(Harness.createAccount("contactform"), "pw-contactform")
            tryCompare(App.session, "authenticated", true, 15000)
        }

        function init() {
            App.contacts.resetAll()
            App.contacts.addContact("Ann Existing", ["+33 6 12 34 56 78", "0140404040"], "ann@example.org")
            App.contacts.addContact("Nobody Else", ["0699999999"], "")
            form = createTemporaryObject(formComponent, stage)
        }

        function test_addModeStartsEmpty() {
            openForm(0)
            child("nameField").text = "typed before cancel"
            click("cancelButton")
            tryCompare(form, "visible", false)
            compare(form.editIndex, -1)

            form.open()
            tryCompare(form, "opened", true)
            compare(form.editing, false)
            compare(child("formTitle").text, "New contact")
            compare(child("confirmButton").text, "Add")
            compare(child("nameField").text, "")
            compare(child("nameField").activeFocus, true)
            compare(phoneFields(), [""])
            compare(child("removePhone0").visible, false)
        }

        function test_editModeFillsTheContact() {
            openForm(0)
            compare(child("formTitle").text, "Edit contact")
            compare(child("confirmButton").text, "Save")
            compare(child("nameField").text, "Ann Existing")
            compare(child("emailField").text, "ann@example.org")
            compare(phoneFields(), ["+33612345678", "0140404040"])
            compare(child("removePhone0").visible, true)
        }

        // The model checks the contact; a refusal keeps the form open with what was typed.
        function test_refusals_data() {
            return [
                { tag: "no number", index: -1, name: "New", phones: ["", "   "],
                  error: "A phone number is required." },
                { tag: "same number written otherwise", index: -1, name: "Copy",
                  phones: ["0033 6 12 34 56 78"], error: "A contact with this number already exists." },
                { tag: "another contact's first number", index: 1, name: "Nobody Else",
                  phones: ["+33612345678"], error: "A contact with this number already exists." },
                { tag: "row out of range", index: 7, name: "Ghost", phones: ["0611111111"],
                  error: "Contact not found." }
            ]
        }

        function test_refusals(data) {
            openForm(data.index)
            child("nameField").text = data.name
            for (let i = 1; i < data.phones.length; ++i)
                click("addPhoneButton")
            for (let j = 0; j < data.phones.length; ++j)
                child("phoneField" + j).text = data.phones[j]
            confirm()
            compare(form.opened, true)
            compare(child("errorLabel").visible, true)
            compare(child("errorLabel").text, data.error)
            compare(child("nameField").text, data.name)
            compare(App.contacts.total, 2)

            // Typing leaves the message in place until the next opening.
            child("nameField").text = data.name + "!"
            compare(child("errorLabel").text, data.error)
            form.close()
            tryCompare(form, "visible", false)
            openForm(-1)
            compare(child("errorLabel").visible, false)
        }

        function test_blankNumbersLeftOut() {
            openForm(-1)
            child("nameField").text = ""
            child("phoneField0").text = "   "
            click("addPhoneButton")
            click("addPhoneButton")
            compare(phoneFields(), ["   ", "", ""])
            child("phoneField1").text = " 07 00 00 00 01 "
            child("phoneField2").text = "0700000002"
            confirm()
            tryCompare(form, "visible", false)
            // A contact without a name is named after its first number.
            compare(App.contacts.contactAt(0).name, "0700000001")
            compare(App.contacts.contactAt(0).phones, ["0700000001", "0700000002"])
        }

        function test_numberRows() {
            openForm(0)
            click("addPhoneButton")
            compare(phoneFields(), ["+33612345678", "0140404040", ""])
            verify(child("phoneField2").activeFocus, "the new number's field has the keyboard")
            child("addPhoneButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            verify(child("phoneField3").activeFocus, "also when added by keyboard")
            click("removePhone3")
            compare(child("phoneField2").placeholderText, "Additional number")
            compare(child("phoneField0").placeholderText, "+33 6 12 34 56 78")
            click("removePhone0")
            compare(phoneFields(), ["0140404040", ""])
            click("removePhone1")
            compare(phoneFields(), ["0140404040"])
            compare(child("removePhone0").visible, false)
            confirm()
            tryCompare(form, "visible", false)
            compare(App.contacts.contactAt(0).phones, ["0140404040"])
            compare(App.contacts.contactAt(0).name, "Ann Existing")
        }

        // Numbers are added without limit: past what the window holds the rows scroll, and the
        // e-mail field, the error line and "+ Add another number" stay above Cancel and Add.
        function test_manyNumbersScroll() {
            openForm(-1)
            for (let i = 1; i < 12; ++i)
                click("addPhoneButton")
            compare(phoneFields().length, 12)
            confirm()
            compare(child("errorLabel").text, "A phone number is required.")
            settle(child("errorLabel"))
            verify(form.height <= stage.height, form.height)
            const footerTop = child("cancelButton").mapToItem(null, 0, 0).y
            for (const name of ["addPhoneButton", "emailField", "errorLabel"]) {
                const item = child(name)
                verify(item.visible, name)
                verify(item.mapToItem(null, 0, item.height).y <= footerTop, name + " above Cancel")
            }
            // The newest row was brought into view when it was added.
            const newest = child("phoneField11")
            const add = child("addPhoneButton")
            verify(newest.mapToItem(null, 0, newest.height).y <= add.mapToItem(null, 0, 0).y)
            verify(newest.mapToItem(null, 0, 0).y >= child("phoneNumbersCaption").mapToItem(null, 0, 0).y)
            verify(Harness.screenshot(stage, "many-numbers") !== "")
            // Tab to the first number, scrolled out of sight above, brings it back into view.
            child("nameField").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            const first = child("phoneField0")
            verify(first.activeFocus)
            verify(first.mapToItem(null, 0, 0).y >= child("phoneNumbersCaption").mapToItem(null, 0, 0).y)
        }

        // Tab goes round every field and button of the form and never leaves it; a button
        // reached with Tab shows its ring.
        function test_keyboard() {
            openForm(0)
            verify(child("nameField").activeFocus)
            const names = []
            for (const backwards of [false, true]) {
                for (const stop of chain.walk(testCase, stage, 10, backwards)) {
                    verify(chain.inside(form.contentItem.parent, stop), "the form let the focus go to " + stop)
                    if (names.indexOf(stop.objectName) < 0)
                        names.push(stop.objectName)
                }
            }
            compare(names.sort(), ["addPhoneButton", "cancelButton", "confirmButton", "emailField", "nameField",
                                   "phoneField0", "phoneField1", "removePhone0", "removePhone1"])
            child("removePhone1").forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(child("removePhone1"), "focusMark").visible)
            keyClick(Qt.Key_Space)
            compare(phoneFields(), ["+33612345678"])
        }

        function test_keepingOwnNumberIsAccepted() {
            openForm(0)
            child("nameField").text = "Ann Renamed"
            child("emailField").text = ""
            confirm()
            tryCompare(form, "visible", false)
            compare(App.contacts.contactAt(0).name, "Ann Renamed")
            compare(App.contacts.contactAt(0).email, "")
            compare(form.editIndex, -1)
        }

        // Return or the keypad's Enter in the last field submits the form; on a focused button
        // either acts as Space does.
        function test_returnSubmitsAndPresses_data() {
            return [
                { tag: "Return in the e-mail", focus: "emailField", key: Qt.Key_Return, added: true },
                { tag: "Enter in the e-mail", focus: "emailField", key: Qt.Key_Enter, added: true },
                { tag: "Return on Add", focus: "confirmButton", key: Qt.Key_Return, added: true },
                { tag: "Enter on Add", focus: "confirmButton", key: Qt.Key_Enter, added: true },
                { tag: "Return on Cancel", focus: "cancelButton", key: Qt.Key_Return, added: false }
            ]
        }

        function test_returnSubmitsAndPresses(data) {
            openForm(-1)
            child("nameField").text = "Kim"
            child("phoneField0").text = "0612121212"
            child(data.focus).forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key)
            tryCompare(form, "visible", false)
            compare(App.contacts.total, data.added ? 3 : 2)
        }

        // Each remove button says which number it removes, as the number's field is named.
        function test_removeButtonsNamed() {
            openForm(0)
            click("addPhoneButton")
            for (let i = 0; i < 3; ++i) {
                compare(child("removePhone" + i).Accessible.name, "Remove phone number " + (i + 1))
                compare(child("phoneField" + i).Accessible.name, "Phone number " + (i + 1))
            }
            Harness.setLanguage("fr")
            compare(child("removePhone1").Accessible.name, "Supprimer le numéro de téléphone 2")
            Harness.setLanguage("en")
        }

        function test_returnDoesNotConfirm() {
            openForm(-1)
            child("nameField").text = "Kim"
            child("phoneField0").forceActiveFocus()
            child("phoneField0").text = "0612121212"
            keyClick(Qt.Key_Return)
            compare(form.opened, true)
            compare(App.contacts.total, 2)
        }
    }
}
