// harness: real-app
import QtQuick
import QtTest
import Zentaloop

// The contacts page over the real contacts model, with the vCard files of data/.
PageStage {
    id: stage

    TabChain {
        id: chain
    }

    TestCase {
        id: testCase

        property var page: null
        property string email

        // Waits until no layout above the item still has to place it.
        function settle(item) {
            for (let above = item; above; above = above.parent)
                waitForItemPolished(above)
        }

        function child(name, root) {
            const found = findChild(root ?? page, name)
            verify(found, "no item named " + name)
            return found
        }

        function fixture(name) {
            return Qt.resolvedUrl("data/" + name).toString()
        }

        function rowNames() {
            const names = []
            for (let i = 0; i < child("contactsList").count; ++i)
                names.push(App.contacts.contactAt(i).name)
            return names
        }

        function search(text) {
            child("searchField").text = text
        }

        function clickRow(index) {
            const list = child("contactsList")
            list.positionViewAtIndex(index, ListView.Contain)
            settle(list)
            mouseClick(child("contactRow" + index, list))
        }

        // Opens the row's action sheet and clicks one of its buttons.
        function rowAction(index, action) {
            clickRow(index)
            const sheet = child("actionsPopup")
            tryCompare(sheet, "opened", true)
            const button = findChild(sheet.contentItem, action)
            verify(button, "no sheet button " + action)
            settle(button)
            mouseClick(button)
            tryCompare(sheet, "visible", false)
        }

        // The file dialog as if the user had chosen the fixture and pressed Open.
        function importFile(name) {
            page.openImportPicker()
            const picker = child("importPicker")
            verify(picker.visible)
            picker.selectedFile = fixture(name)
            picker.close()
            picker.accepted()
        }

        // Clicks Yes, or the button that refuses, in a confirmation dialog.
        function answer(dialog, yes) {
            tryCompare(dialog, "opened", true)
            const button = findChild(dialog.footer, yes ? "yesButton" : "refuseButton")
            settle(button)
            mouseClick(button)
            tryCompare(dialog, "visible", false)
        }

        name: "ContactsPage"
        when: windowShown

        Component {
            id: pageComponent

            ContactsPage {
                width: stage.width
                height: stage.height
            }
        }

        SignalSpy {
            id: actionSpy

            signalName: "actionRequested"
        }

        // The address book takes changes only while someone is signed in.
        function signIn() {
            App.auth.login(email, "pw-contactspage")
            tryCompare(App.session, "authenticated", true, 15000)
        }

        function initTestCase() {
            email = Harness.createAccount("contactspage")
            signIn()
        }

        function init() {
            App.contacts.resetAll()
            page = createTemporaryObject(pageComponent, stage)
            actionSpy.target = page
            actionSpy.clear()
            App.contacts.importVCard(fixture("contacts.vcf"))
            compare(App.contacts.total, 6)
        }

        function cleanup() {
            Theme.mode = "auto"
            Harness.setLanguage("en")
        }

        function test_search_data() {
            return [
                { tag: "name, any case", text: "SHARED", rows: ["Bea Shared", "Zoe Shared"] },
                { tag: "e-mail", text: "nora@", rows: ["Nora Nophone"] },
                { tag: "stored number", text: "0622", rows: ["Bob Durand"] },
                { tag: "number typed with a space", text: "06 22", rows: [] },
                { tag: "second number", text: "0145", rows: ["Bob Durand"] },
                { tag: "only spaces", text: "   ", rows: null },
                { tag: "no match", text: "nobody", rows: [] }
            ]
        }

        function test_search(data) {
            search(data.text)
            const rows = rowNames()
            if (data.rows === null)
                compare(rows.length, 6)
            else
                compare(rows, data.rows)
            // The count is of the rows shown, not of the address book.
            const count = child("contactsCount")
            compare(count.visible, rows.length > 0)
            if (count.visible)
                compare(count.text, "(" + rows.length + ")")
            compare(child("emptyState").visible, rows.length === 0)
        }

        // Every keystroke filters at once.
        function test_searchWhileTyping() {
            child("searchField").forceActiveFocus()
            keyClick(Qt.Key_B)
            compare(App.contacts.filterText, "b")
            compare(rowNames(), ["Bea Shared", "Bob Durand"])
            keyClick(Qt.Key_O)
            compare(rowNames(), ["Bob Durand"])
            compare(child("contactsCount").text, "(1)")
        }

        function test_rowActions_data() {
            return [
                { tag: "call", button: "callAction", action: "call" },
                { tag: "sms", button: "smsAction", action: "sms" },
                { tag: "airtime", button: "airtimeAction", action: "airtime" },
                { tag: "data", button: "databundleAction", action: "databundle" }
            ]
        }

        function test_rowActions(data) {
            // As once registered (the harness's account is not): test_callWhileNotRegistered
            // has the other case.
            child("actionsPopup").callUnavailableReason = ""
            search("bob")
            rowAction(0, data.button)
            compare(actionSpy.count, 1)
            compare(actionSpy.signalArguments[0][0], data.action)
            compare(actionSpy.signalArguments[0][1], "0622222222")
        }

        // The account is not registered: the sheet's Call is greyed and says why, as the
        // dialler's is, and a click on it neither acts nor closes the sheet.
        function test_callWhileNotRegistered() {
            const reason = "Not connected to the call service."
            compare(App.call.unavailableReason, reason)
            clickRow(0)
            const sheet = child("actionsPopup")
            tryCompare(sheet, "opened", true)
            const call = child("callAction", sheet.contentItem)
            verify(!call.enabled)
            compare(call.Accessible.description, reason)
            const line = child("callUnavailableLine", sheet.contentItem)
            verify(line.visible)
            compare(line.text, reason)
            const read = Harness.accessible(line)
            compare(read.role, Accessible.AlertMessage)
            compare(read.name, reason)
            settle(call)
            mouseClick(call)
            compare(actionSpy.count, 0)
            verify(sheet.visible)
            Harness.setLanguage("fr")
            compare(line.text, "Non connecté au service d’appel.")
            Harness.setLanguage("en")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "visible", false)
        }

        function test_rows() {
            const list = child("contactsList")
            settle(list)
            // A name made of markup is shown as it stands and fetches nothing.
            const name = child("rowName", child("contactRow0", list))
            compare(name.textFormat, Text.PlainText)
            compare(name.text, "<img src='http://127.0.0.1:9/x.png'> Eve")
            // A screen reader hears the number with the name.
            compare(child("contactRow0", list).Accessible.name, "<img src='http://127.0.0.1:9/x.png'> Eve, 0633333333")
            clickRow(0)
            const sheet = child("actionsPopup")
            tryCompare(sheet, "opened", true)
            compare(sheet.contactName, "<img src='http://127.0.0.1:9/x.png'> Eve")
            compare(sheet.contactPhone, "0633333333")
            compare(sheet.contactInitials, "<S")
            compare(sheet.contactIndex, 0)
            sheet.close()
            tryCompare(sheet, "visible", false)

            // A contact without a number shows its e-mail and opens nothing.
            search("nora")
            const row = child("contactRow0", list)
            compare(child("rowDetail", row).text, "nora@example.org")
            clickRow(0)
            wait(50)
            compare(sheet.visible, false)
        }

        // Edit and delete on a filtered list change the row the user chose, even when another
        // contact shares its first number.
        function test_editChosenRow() {
            search("shared")
            compare(rowNames(), ["Bea Shared", "Zoe Shared"])
            rowAction(1, "editAction")
            const form = child("formDialog")
            tryCompare(form, "opened", true)
            const nameField = child("nameField", form.contentItem)
            compare(nameField.text, "Zoe Shared")
            nameField.text = "Zoe Shared-Renamed"
            mouseClick(child("confirmButton", form.footer))
            tryCompare(form, "visible", false)
            compare(rowNames(), ["Bea Shared", "Zoe Shared-Renamed"])
            compare(App.contacts.contactAt(0).email, "bea@example.org")
            compare(child("searchField").text, "shared")
        }

        function test_deleteChosenRow() {
            search("shared")
            rowAction(1, "deleteAction")
            const dialog = child("deleteDialog")
            tryCompare(dialog, "opened", true)
            compare(dialog.targetIndex, 1)
            compare(dialog.question,
                    "Remove “Zoe Shared” from your local contacts? This can't be undone.")
            answer(dialog, false)
            compare(App.contacts.total, 6)

            // Escape deletes nothing either.
            dialog.open()
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(App.contacts.total, 6)

            rowAction(1, "deleteAction")
            answer(dialog, true)
            compare(dialog.targetIndex, -1)
            compare(rowNames(), ["Bea Shared"])
            compare(App.contacts.total, 5)
            compare(child("searchField").text, "shared")
        }

        // Every opening of a question puts the keyboard on the answer that changes nothing, with
        // its ring, also after the last opening left it on Yes: one Space then refuses.
        function test_questionsReopenOnTheSafeAnswer_data() {
            return [
                { tag: "delete contact", dialog: "deleteDialog" },
                { tag: "replace contacts", dialog: "replaceDialog" }
            ]
        }

        function test_questionsReopenOnTheSafeAnswer(data) {
            const dialog = child(data.dialog)
            if (data.dialog === "deleteDialog")
                rowAction(1, "deleteAction")
            else
                importFile("other.vcf")
            // Left on Yes, then on the refusal itself: Qt hands the focus back to the control
            // that had it, without its ring.
            for (const leftOnYes of [true, false]) {
                tryCompare(dialog, "opened", true)
                const refuse = child("refuseButton", dialog.footer)
                const opening = leftOnYes ? "first opening" : "opening after Yes"
                tryVerify(() => refuse.activeFocus, 5000, opening + ": the refusal has the keyboard")
                verify(refuse.visualFocus && child("focusMark", refuse).visible, opening + ": with its ring")
                if (leftOnYes) {
                    keyClick(Qt.Key_Tab)
                    verify(child("yesButton", dialog.footer).activeFocus, "Tab reaches Yes")
                }
                keyClick(Qt.Key_Escape)
                tryCompare(dialog, "visible", false)
                dialog.open()
            }
            tryCompare(dialog, "opened", true)
            verify(child("focusMark", child("refuseButton", dialog.footer)).visible,
                   "opening after the refusal: with its ring")
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Space)
            tryCompare(dialog, "visible", false)
            compare(App.contacts.total, 6)
            compare(rowNames().length, 6)
        }

        // Once a row is deleted the keyboard is on the row that took its place (the last row
        // when the last one went), and once the list is empty on the search field before it,
        // ringed, never nowhere.
        function test_deletionLeavesTheKeyboardOnTheNextRow() {
            const list = child("contactsList")
            const deleteAt = index => {
                list.forceActiveFocus(Qt.TabFocusReason)
                list.moveTo(index)
                keyClick(Qt.Key_Space)
                const sheet = child("actionsPopup")
                tryCompare(sheet, "opened", true)
                child("deleteAction", sheet.contentItem).forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
                const question = child("deleteDialog")
                tryCompare(question, "opened", true)
                child("yesButton", question.footer).forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
                tryCompare(question, "visible", false)
            }
            const names = rowNames()
            deleteAt(2)
            tryVerify(() => list.currentItem && list.currentItem.activeFocus, 5000,
                      "a row has the keyboard, not " + list.Window.activeFocusItem)
            compare(list.currentIndex, 2)
            compare(list.currentItem.name, names[3])
            deleteAt(list.count - 1)
            tryVerify(() => list.currentItem && list.currentItem.activeFocus, 5000)
            compare(list.currentIndex, list.count - 1)

            App.contacts.resetAll()
            verify(App.contacts.addContact("Last One", ["+33611111111"], ""))
            deleteAt(0)
            compare(list.count, 0)
            const search = child("searchField")
            tryVerify(() => search.activeFocus, 5000, "the search field has the keyboard, not "
                      + list.Window.activeFocusItem)
            compare(search.focusReason, Qt.BacktabFocusReason)
        }

        // A list without rows is no Tab stop, however it came to be empty (none saved, a
        // search that finds nothing, the last row gone while it had the keyboard), and takes
        // rows back as one.
        function test_emptyListIsNoTabStop_data() {
            return [
                { tag: "no contacts", empty: () => App.contacts.resetAll() },
                { tag: "a search that finds nothing", empty: () => search("zzzz-nobody") },
                { tag: "the last row gone with the keyboard on it", empty: () => {
                    App.contacts.resetAll()
                    verify(App.contacts.addContact("Only One", ["+33611111111"], ""))
                    const list = child("contactsList")
                    list.forceActiveFocus(Qt.TabFocusReason)
                    tryVerify(() => list.currentItem && list.currentItem.activeFocus)
                    verify(App.contacts.removeContact(0))
                } }
            ]
        }

        function test_emptyListIsNoTabStop(data) {
            const list = child("contactsList")
            data.empty()
            tryCompare(list, "count", 0)
            verify(!list.activeFocus, "the empty list kept the keyboard")
            page.forceActiveFocus()
            const seen = chain.namesReached(testCase, page, 6)
            verify(seen.indexOf("contactsList") < 0, "Tab reached the empty list: " + seen)
            verify(seen.indexOf("searchField") >= 0, seen)
            // Tab moves on from the field, never back to it.
            const field = child("searchField")
            field.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(!field.activeFocus, "Tab from the search field came back to it")
            // Given the keyboard by the program, it hands it on.
            list.forceActiveFocus(Qt.TabFocusReason)
            verify(!list.activeFocus, "the empty list took the keyboard")
            verify(list.Window.activeFocusItem, "the keyboard went nowhere")

            search("")
            App.contacts.resetAll()
            App.contacts.importVCard(fixture("contacts.vcf"))
            tryCompare(list, "count", 6)
            page.forceActiveFocus()
            verify(chain.namesReached(testCase, page, 6).indexOf("contactRow0") >= 0)
        }

        function test_addContact() {
            search("bob")
            mouseClick(child("addButton"))
            const form = child("formDialog")
            tryCompare(form, "opened", true)
            compare(form.editing, false)
            child("nameField", form.contentItem).text = "Bobby New"
            child("phoneField0", form.contentItem).text = "07 12 34 56 78"
            mouseClick(child("confirmButton", form.footer))
            tryCompare(form, "visible", false)
            compare(rowNames(), ["Bob Durand", "Bobby New"])
            compare(App.contacts.contactAt(1).phones, ["0712345678"])
        }

        function test_import() {
            const replace = child("replaceDialog")
            // An empty address book takes the file at once.
            App.contacts.resetAll()
            importFile("other.vcf")
            compare(replace.visible, false)
            compare(rowNames(), ["Carl Other"])

            // A book with contacts asks first; Cancel keeps them.
            importFile("contacts.vcf")
            answer(replace, false)
            compare(rowNames(), ["Carl Other"])

            importFile("contacts.vcf")
            answer(replace, true)
            compare(App.contacts.total, 6)
            compare(child("contactsCount").text, "(6)")

            // A filter that hides every row does not hide what an import would replace.
            search("nobody")
            importFile("other.vcf")
            answer(replace, false)
            search("")

            // A failed import replaces nothing and says why until the next reload.
            importFile("empty.vcf")
            answer(replace, true)
            const banner = child("errorBanner")
            compare(banner.visible, true)
            compare(banner.text, "No contacts found in empty.vcf.")
            compare(App.contacts.total, 6)
            mouseClick(child("refreshButton"))
            compare(banner.visible, false)
            compare(App.contacts.total, 6)
        }

        // Signing out empties the model's filter; the field follows, so the next user sees no
        // search that is not applied.
        // Given the focus, the page hands it to the search field; Tab reaches the header's
        // buttons, the field and the list. The row's sheet, the contact form and the delete
        // question each hold Tab and Backtab inside them, and are worked by keyboard alone.
        function test_keyboard() {
            page.forceActiveFocus()
            verify(child("searchField").activeFocus)
            compare(chain.namesReached(testCase, page, 6).sort(),
                    ["addButton", "contactRow0", "importButton", "refreshButton", "searchField"])
            const list = child("contactsList")
            list.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            const sheet = child("actionsPopup")
            tryCompare(sheet, "opened", true)
            compare(sheet.contactIndex, 1)
            // Not registered: Call is greyed, no Tab stop.
            compare(chain.namesReached(testCase, sheet.contentItem, 7).sort(),
                    ["airtimeAction", "databundleAction", "deleteAction", "editAction", "smsAction"])
            child("editAction", sheet.contentItem).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const form = child("formDialog")
            tryCompare(form, "opened", true)
            verify(child("nameField", form.contentItem).activeFocus)
            for (const backwards of [false, true]) {
                for (const stop of chain.walk(testCase, page, 8, backwards))
                    verify(chain.inside(form.contentItem.parent, stop), "the form let the focus go to " + stop)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(form, "visible", false)
            tryCompare(sheet, "visible", false)

            rowAction(0, "deleteAction")
            const question = child("deleteDialog")
            tryCompare(question, "opened", true)
            for (const stop of chain.walk(testCase, page, 4, false))
                verify(chain.inside(question.contentItem.parent, stop), "the question let the focus go to " + stop)
            keyClick(Qt.Key_Escape)
            tryCompare(question, "visible", false)
            compare(App.contacts.total, 6)
        }

        function test_signOutClearsSearch() {
            search("bob")
            App.contacts.resetAll()
            compare(child("searchField").text, "")
            compare(App.contacts.filterText, "")
            compare(child("emptyState").visible, true)
        }

        // A sign-out (forced by the service, say) closes every dialog and sheet of the page;
        // what they would have done no longer reaches the address book, which the next user
        // signing in on this machine would see.
        // The texts shown under an item, popups included when it is the window's root.
        function shownTexts(item) {
            let texts = []
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (!c.visible)
                    continue
                if (typeof c.text === "string" && c.text !== "")
                    texts.push(c.text)
                texts = texts.concat(shownTexts(c))
            }
            return texts
        }

        // The picker open on a folder of data/, once its rows are read.
        function openPicker(folder) {
            page.openImportPicker()
            const picker = child("importPicker")
            tryCompare(picker, "opened", true)
            picker.currentFolder = Qt.resolvedUrl(folder)
            const list = child("pickerList", picker.contentItem)
            tryVerify(() => !picker.loading && list.count > 0 && list.currentIndex === 0, 5000,
                      "the picker lists " + folder)
            return picker
        }

        function pickerRowNames(picker) {
            const list = child("pickerList", picker.contentItem)
            const names = []
            for (let i = 0; i < list.count; ++i)
                names.push(child("pickerRow" + i, list).Accessible.name)
            return names
        }

        // Every text of the picker is in the window's language, the file sizes and dates too,
        // also when the language changed since the picker was last open.
        function test_filePickerSpeaksTheWindowsLanguage() {
            openPicker("data").close()
            Harness.setLanguage("fr")
            const picker = openPicker("data")
            const texts = shownTexts(picker.contentItem.parent.parent)
            for (const expected of ["Importer des contacts depuis une vCard", "Type de fichier",
                                    "Fichiers vCard (*.vcf *.vcard)", "Ouvrir", "Annuler"])
                verify(texts.indexOf(expected) >= 0, expected + " among " + JSON.stringify(texts))
            verify(texts.some(text => /^539 octets, \d\d\/\d\d\/\d{4} \d\d:\d\d$/.test(text)),
                   "a French size and date among " + JSON.stringify(texts))
            compare(child("pickerUp", picker.contentItem).Accessible.name, "Dossier parent")
            compare(pickerRowNames(picker)[0], "dossier archive")
            verify(Harness.screenshot(stage, "picker") !== "")
            picker.close()
        }

        // A screen reader hears what each row shows: a folder, or a file with its size and
        // date; the filter chosen decides which files are listed, whatever the case of their
        // names.
        function test_pickerRowsSayWhatTheyShow_data() {
            return [
                { tag: "vCard files", folder: "data", filter: 0,
                  rows: ["folder archive", "folder more", "file contacts.vcf, 539 bytes",
                         "file empty.vcf, 21 bytes", "file other.vcf, 63 bytes"] },
                { tag: "an upper-case suffix", folder: "data/more", filter: 0,
                  rows: ["file UPPER.VCF, 68 bytes"] },
                { tag: "all files", folder: "data/more", filter: 1,
                  rows: ["file notes.txt, 13 bytes", "file UPPER.VCF, 68 bytes"] }
            ]
        }

        function test_pickerRowsSayWhatTheyShow(data) {
            const picker = openPicker(data.folder)
            const filter = child("pickerFilter", picker.contentItem)
            compare(filter.Accessible.name, "File type")
            filter.currentIndex = data.filter
            compare(filter.Accessible.description, data.filter === 0 ? "vCard files (*.vcf *.vcard)"
                                                                     : "All files (*)")
            const list = child("pickerList", picker.contentItem)
            tryVerify(() => !picker.loading && list.count === data.rows.length, 5000,
                      "rows " + JSON.stringify(pickerRowNames(picker)))
            const names = pickerRowNames(picker)
            for (let i = 0; i < data.rows.length; ++i) {
                if (data.rows[i].startsWith("folder"))
                    compare(names[i], data.rows[i])
                else
                    verify(names[i].startsWith(data.rows[i] + ", ") && /\d:\d\d/.test(names[i]),
                           names[i] + " reads " + data.rows[i] + " and a date")
            }
            compare(child("pickerUp", picker.contentItem).Accessible.name, "Parent folder")
            const path = child("pickerPath", picker.contentItem)
            const folder = decodeURIComponent(Qt.resolvedUrl(data.folder).toString().replace("file://", ""))
            compare(path.text, folder)
            compare(path.Accessible.name, "Current folder: " + folder)
            picker.close()
        }

        // The folder above, from the folder's own address: a trailing slash changes nothing,
        // the root has none and its Up button is disabled.
        function test_pickerParentFolder_data() {
            return [
                { tag: "a folder", folder: "file:///work/wt", parent: "file:///work" },
                { tag: "a trailing slash", folder: "file:///work/wt/", parent: "file:///work" },
                { tag: "below the root", folder: "file:///work", parent: "file:///" },
                { tag: "the root", folder: "file:///", parent: "" }
            ]
        }

        function test_pickerParentFolder(data) {
            page.openImportPicker()
            const picker = child("importPicker")
            picker.currentFolder = data.folder
            compare(String(picker.parentFolder), data.parent)
            compare(child("pickerUp", picker.contentItem).enabled, data.parent !== "")
            picker.close()
        }

        // The keyboard alone picks a file: Return opens a folder or chooses a file, Backspace
        // and Alt+Up go back up with the folder left current, Escape chooses nothing.
        function test_pickerByKeyboard_data() {
            const down = [Qt.Key_Down], ret = [Qt.Key_Return], back = [Qt.Key_Backspace]
            return [
                { tag: "Return on a file", keys: [down, down, ret], chosen: "data/contacts.vcf" },
                { tag: "End, then Return", keys: [[Qt.Key_End], ret], chosen: "data/other.vcf" },
                { tag: "into a folder", keys: [down, ret, ret], chosen: "data/more/UPPER.VCF" },
                { tag: "Backspace", keys: [down, ret, back, down, ret], chosen: "data/contacts.vcf" },
                { tag: "Alt+Up", keys: [ret, [Qt.Key_Up, Qt.AltModifier], down, down, down, ret],
                  chosen: "data/empty.vcf" },
                { tag: "Escape", keys: [down, [Qt.Key_Escape]], chosen: "" }
            ]
        }

        function test_pickerByKeyboard(data) {
            const picker = openPicker("data")
            const list = child("pickerList", picker.contentItem)
            // The folder it opened on may have had no rows, which handed the keyboard on.
            list.forceActiveFocus(Qt.TabFocusReason)
            verify(list.activeFocus, "the rows have the keyboard")
            for (const [key, modifiers] of data.keys) {
                keyClick(key, modifiers ?? Qt.NoModifier)
                tryVerify(() => !picker.visible || (!picker.loading && list.currentIndex >= 0), 5000)
            }
            tryCompare(picker, "visible", false)
            const replace = child("replaceDialog")
            if (data.chosen === "") {
                verify(!replace.visible, "nothing chosen, nothing to replace")
            } else {
                tryCompare(replace, "opened", true)
                compare(replace.fileUrl.toString(), fixture(data.chosen.replace("data/", "")))
                replace.close()
            }
            compare(App.contacts.total, 6)
        }

        // While the picker is open the page beneath takes no click; a double click on a row
        // chooses its file.
        function test_pickerTakesThePointer() {
            const picker = openPicker("data")
            mouseClick(child("addButton"))
            verify(picker.visible, "still open")
            verify(!child("formDialog").visible, "the page beneath took the click")
            const list = child("pickerList", picker.contentItem)
            const row = child("pickerRow3", list)
            mouseClick(row)
            compare(list.currentIndex, 3)
            mouseDoubleClickSequence(row)
            tryCompare(picker, "visible", false)
            const replace = child("replaceDialog")
            tryCompare(replace, "opened", true)
            compare(replace.fileUrl.toString(), fixture("empty.vcf"))
            replace.close()
        }

        function test_signOutClosesEveryDialog_data() {
            return [
                { tag: "row action sheet", dialog: "actionsPopup" },
                { tag: "contact form", dialog: "formDialog" },
                { tag: "delete question", dialog: "deleteDialog" },
                { tag: "replace question", dialog: "replaceDialog" },
                { tag: "file picker", dialog: "importPicker" }
            ]
        }

        function test_signOutClosesEveryDialog(data) {
            // The file picker exists once it has been opened.
            if (data.dialog === "importPicker")
                page.openImportPicker()
            const dialog = child(data.dialog)
            switch (data.dialog) {
            case "actionsPopup":
                clickRow(0)
                break
            case "formDialog":
                mouseClick(child("addButton"))
                break
            case "deleteDialog":
                rowAction(0, "deleteAction")
                break
            case "replaceDialog":
                importFile("other.vcf")
                break
            }
            tryCompare(dialog, "visible", true)

            App.auth.logout()
            tryCompare(dialog, "visible", false)
            compare(App.contacts.total, 0)
            // Left open, its Yes or Open would have written into the empty book.
            if (data.dialog === "replaceDialog" || data.dialog === "importPicker") {
                dialog.accepted()
                compare(App.contacts.total, 0)
            }
            if (data.dialog === "formDialog") {
                child("nameField", dialog.contentItem).text = "Left Behind"
                child("phoneField0", dialog.contentItem).text = "0611223344"
                dialog.confirm()
                compare(App.contacts.total, 0)
            }
            signIn()
        }

        function box(item) {
            return item.mapToItem(page, 0, 0, item.width, item.height)
        }

        function overlap(a, b) {
            return a.x < b.x + b.width && b.x < a.x + a.width
                    && a.y < b.y + b.height && b.y < a.y + a.height
        }

        function test_headerWithinShell_data() {
            return [
                { tag: "to French", languages: ["fr"], oneLine: false },
                { tag: "back to English", languages: ["fr", "en"], oneLine: true }
            ]
        }

        // The shell gives the page 520 px, and it gets them here just after the import has shown
        // the count. A language switched while the page is shown must leave the header inside
        // the page's margins, every control whole and clear of the others.
        function test_headerWithinShell(data) {
            page.width = 520
            const field = child("searchField")
            settle(field)
            for (const language of data.languages)
                Harness.setLanguage(language)
            const importButton = child("importButton")
            compare(importButton.text, data.languages[data.languages.length - 1] === "fr"
                    ? "Importer une vCard…" : "Import vCard…")
            settle(child("buttonLabel", importButton))
            settle(child("buttonLabel", child("addButton")))
            settle(field)

            const items = ["headerTitle", "contactsCount", "refreshButton", "importButton",
                           "addButton"].map(name => child(name))
            for (let i = 0; i < items.length; ++i) {
                const area = box(items[i])
                const name = items[i].objectName
                verify(area.x >= Theme.spacingL, name + " starts at " + area.x)
                verify(area.x + area.width <= page.width - Theme.spacingL,
                       name + " ends at " + (area.x + area.width))
                verify(area.width >= items[i].implicitWidth - 1, name + " is squeezed")
                for (let j = 0; j < i; ++j)
                    verify(!overlap(area, box(items[j])), name + " overlaps " + items[j].objectName)
                verify(area.y + area.height <= box(field).y, name + " reaches into the search field")
            }
            const middle = area => area.y + area.height / 2
            compare(Math.abs(middle(box(items[4])) - middle(box(items[0]))) < 1, data.oneLine)
            compare(box(field).x, Theme.spacingL)
            compare(box(field).width, page.width - 2 * Theme.spacingL)
        }

        function test_screenshots() {
            // The width the shell gives the page.
            page.width = 520
            App.contacts.importVCard(fixture("empty.vcf"))
            for (const look of [["light", "en"], ["dark", "en"], ["light", "fr"], ["dark", "fr"]]) {
                Theme.mode = look[0]
                Harness.setLanguage(look[1])
                // Colours change with a short animation.
                wait(Theme.animMedium + 50)
                verify(Harness.screenshot(page, "list") !== "")

                clickRow(1)
                const sheet = child("actionsPopup")
                tryCompare(sheet, "opened", true)
                verify(Harness.screenshot(page, "sheet") !== "")
                sheet.close()
                tryCompare(sheet, "visible", false)

                page.openForm(1)
                const form = child("formDialog")
                tryCompare(form, "opened", true)
                verify(Harness.screenshot(page, "form") !== "")
                form.close()
                tryCompare(form, "visible", false)

                const dialog = child("deleteDialog")
                dialog.targetName = "Alice Martin"
                dialog.open()
                tryCompare(dialog, "opened", true)
                verify(Harness.screenshot(page, "delete") !== "")
                dialog.close()
                tryCompare(dialog, "visible", false)
            }
            search("zzz")
            verify(Harness.screenshot(page, "empty") !== "")
        }
    }
}
