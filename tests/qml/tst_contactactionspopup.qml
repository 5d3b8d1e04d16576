import QtQuick
import QtTest
import Zentaloop

PageStage {
    id: stage

    Item {
        id: holder

        x: 100
        y: 40
        width: 500
        height: 600
    }

    Component {
        id: popupComponent

        ContactActionsPopup {}
    }

    SignalSpy {
        id: actionSpy

        signalName: "actionRequested"
    }

    SignalSpy {
        id: editSpy

        signalName: "editRequested"
    }

    SignalSpy {
        id: deleteSpy

        signalName: "deleteRequested"
    }

    TestCase {
        function openSheet(properties) {
            const sheet = createTemporaryObject(popupComponent, holder, properties);
            actionSpy.target = sheet;
            editSpy.target = sheet;
            deleteSpy.target = sheet;
            actionSpy.clear();
            editSpy.clear();
            deleteSpy.clear();
            sheet.open();
            tryCompare(sheet, "opened", true);
            return sheet;
        }

        function shown(sheet, name) {
            const item = findChild(sheet.contentItem, name);
            verify(item, name);
            return item.visible;
        }

        name: "ContactActionsPopup"
        when: windowShown

        function cleanup() {
            Theme.mode = "auto";
            Harness.setLanguage("en");
        }

        function test_primaryActions_data() {
            return [
                { tag: "call", tile: "callAction", action: "call" },
                { tag: "sms", tile: "smsAction", action: "sms" },
                { tag: "recharge", tile: "airtimeAction", action: "airtime" },
                { tag: "data", tile: "databundleAction", action: "databundle" }
            ];
        }

        function test_primaryActions(data) {
            const sheet = openSheet({ contactName: "Alice Martin", contactPhone: "+33612345678" });
            mouseClick(findChild(sheet.contentItem, data.tile));
            compare(actionSpy.count, 1);
            compare(actionSpy.signalArguments[0][0], data.action);
            compare(actionSpy.signalArguments[0][1], "+33612345678");
            tryCompare(sheet, "visible", false);
            compare(editSpy.count + deleteSpy.count, 0);
        }

        // The sheet takes clicks while it fades out: a double click is still one action.
        function test_oneTapOneSignal_data() {
            return [
                { tag: "call", button: "callAction" },
                { tag: "data", button: "databundleAction" },
                { tag: "edit", button: "editAction" },
                { tag: "delete", button: "deleteAction" }
            ];
        }

        function test_oneTapOneSignal(data) {
            const sheet = openSheet({ contactName: "Alice", contactPhone: "+33612345678", contactIndex: 2 });
            mouseDoubleClickSequence(findChild(sheet.contentItem, data.button));
            mouseClick(findChild(sheet.contentItem, data.button));
            compare(actionSpy.count + editSpy.count + deleteSpy.count, 1);
            tryCompare(sheet, "visible", false);
            // Opened again, it acts again.
            sheet.open();
            tryCompare(sheet, "opened", true);
            mouseClick(findChild(sheet.contentItem, data.button));
            compare(actionSpy.count + editSpy.count + deleteSpy.count, 2);
        }

        // Whatever the last opening used, by key or by pointer, the next one starts on SMS with
        // its ring: a Space there never calls or deletes.
        function test_opensOnTheHarmlessActionEveryTime_data() {
            return [
                { tag: "call by key", keys: [Qt.Key_Backtab, Qt.Key_Space] },
                { tag: "delete by key", keys: [Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Tab, Qt.Key_Return] },
                { tag: "edit by pointer", click: "editAction" },
                { tag: "closed by Escape", keys: [Qt.Key_Tab, Qt.Key_Escape] }
            ];
        }

        function test_opensOnTheHarmlessActionEveryTime(data) {
            const sheet = openSheet({ contactName: "Alice", contactPhone: "+33612345678", contactIndex: 1 });
            const sms = findChild(sheet.contentItem, "smsAction");
            tryVerify(() => sms.activeFocus, 2000, "the first opening starts on SMS");
            for (const key of data.keys || [])
                keyClick(key);
            if (data.click)
                mouseClick(findChild(sheet.contentItem, data.click));
            tryCompare(sheet, "visible", false);
            actionSpy.clear();
            sheet.open();
            tryCompare(sheet, "opened", true);
            tryVerify(() => sms.activeFocus, 2000, "the next opening starts on SMS again");
            verify(findChild(sms, "focusMark").visible, "with its ring");
            keyClick(Qt.Key_Space);
            compare(actionSpy.count, 1);
            compare(actionSpy.signalArguments[0][0], "sms");
        }

        function test_emptyNumberStillGoesOut() {
            const sheet = openSheet({});
            mouseClick(findChild(sheet.contentItem, "callAction"));
            compare(actionSpy.count, 1);
            compare(actionSpy.signalArguments[0][1], "");
            tryCompare(sheet, "visible", false);
        }

        // The flags of the three holders: contacts (all), SMS (no edit, no delete), history (no
        // secondary row).
        function test_secondaryRow_data() {
            return [
                { tag: "contacts", showSecondary: true, canEdit: true, canDelete: true, row: true, divider: true },
                { tag: "edit only", showSecondary: true, canEdit: true, canDelete: false, row: true, divider: false },
                { tag: "delete only", showSecondary: true, canEdit: false, canDelete: true, row: true, divider: false },
                { tag: "sms page", showSecondary: true, canEdit: false, canDelete: false, row: false, divider: false },
                { tag: "history page", showSecondary: false, canEdit: true, canDelete: true, row: false, divider: false }
            ];
        }

        function test_secondaryRow(data) {
            const sheet = openSheet({ showSecondary: data.showSecondary, canEdit: data.canEdit,
                                      canDelete: data.canDelete, contactPhone: "1" });
            compare(sheet._secondaryVisible, data.row);
            compare(shown(sheet, "secondaryRow"), data.row);
            compare(shown(sheet, "secondaryDivider"), data.divider);
            const bare = openSheet({ showSecondary: false });
            if (data.row) {
                verify(sheet.height > bare.height);
                // A button alone spans the whole row.
                const only = findChild(sheet.contentItem, data.canEdit ? "editAction" : "deleteAction");
                const row = findChild(sheet.contentItem, "secondaryRow");
                if (!data.divider)
                    fuzzyCompare(only.width, row.width, 1);
            } else {
                compare(sheet.height, bare.height);
            }
        }

        function test_editAndDeleteCarryIndexAndName() {
            let sheet = openSheet({ contactName: "Bob", contactPhone: "+4477" });
            mouseClick(findChild(sheet.contentItem, "editAction"));
            compare(editSpy.count, 1);
            compare(editSpy.signalArguments[0][0], -1);
            tryCompare(sheet, "visible", false);

            sheet = openSheet({ contactName: "Bob", contactPhone: "+4477", contactIndex: 3 });
            mouseClick(findChild(sheet.contentItem, "deleteAction"));
            compare(deleteSpy.count, 1);
            compare(deleteSpy.signalArguments[0][0], 3);
            compare(deleteSpy.signalArguments[0][1], "Bob");
            compare(actionSpy.count + editSpy.count, 0);
            tryCompare(sheet, "visible", false);
        }

        function test_escapeAndOutsideCloseSilently() {
            let sheet = openSheet({ contactPhone: "1" });
            keyClick(Qt.Key_Escape);
            tryCompare(sheet, "visible", false);

            sheet = openSheet({ contactPhone: "1" });
            mouseClick(stage, 5, 5);
            tryCompare(sheet, "visible", false);
            compare(actionSpy.count + editSpy.count + deleteSpy.count, 0);
        }

        function test_centredOnItsHolderAndElided() {
            const sheet = openSheet({ contactName: "A name far too long to fit in the header of the sheet at all",
                                      contactPhone: "+33 6 12 34 56 78 90 12 34 56 78 90 12 34 56 78" });
            compare(sheet.width, 320);
            compare(sheet.x, (holder.width - sheet.width) / 2);
            compare(sheet.y, (holder.height - sheet.height) / 2);
            verify(findChild(sheet.contentItem, "nameLabel").truncated);
            verify(findChild(sheet.contentItem, "phoneLabel").truncated);
        }

        function test_outsideTextIsPlain() {
            const sheet = openSheet({ contactName: "<b>Eve</b>", contactPhone: "<i>1</i>", contactInitials: "<u>E</u>" });
            compare(findChild(sheet.contentItem, "nameLabel").textFormat, Text.PlainText);
            compare(findChild(sheet.contentItem, "phoneLabel").textFormat, Text.PlainText);
            compare(findChild(sheet.contentItem, "initialsLabel").textFormat, Text.PlainText);
        }

        function test_screenshots() {
            for (const mode of ["light", "dark"]) {
                for (const language of ["en", "fr"]) {
                    Theme.mode = mode;
                    Harness.setLanguage(language);
                    const sheet = openSheet({ contactName: "Alice Martin", contactPhone: "+33612345678",
                                              contactInitials: "AM", contactIndex: 0 });
                    wait(200);
                    verify(Harness.screenshot(stage, "sheet") !== "");
                    sheet.close();
                    tryCompare(sheet, "visible", false);
                }
            }
        }
    }
}
