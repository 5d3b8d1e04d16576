import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 400
    height: 900

    TestCase {
        function rowTexts(box) {
            const list = box.popup.contentItem;
            const texts = [];
            for (let i = 0; i < list.count; ++i)
                texts.push(list.itemAtIndex(i).contentItem.text);
            return texts;
        }

        function openBox(properties) {
            const box = createTemporaryObject(boxComponent, stage, properties);
            box.popup.open();
            tryCompare(box.popup, "opened", true);
            const list = box.popup.contentItem;
            tryVerify(() => list.count > 0 && list.itemAtIndex(list.count - 1) !== null);
            return box;
        }

        name: "ThemedComboBox"
        when: windowShown

        Component {
            id: boxComponent

            ThemedComboBox {
                x: 20
                y: 20
                width: 240
            }
        }

        // A box with nothing to choose (no microphone found) is no Tab stop and opens no empty
        // list; it takes the keyboard once it has entries.
        function test_emptyBoxIsNoTabStop() {
            const before = createTemporaryQmlObject("import QtQuick.Controls; Button { text: 'Before' }", stage);
            const box = createTemporaryObject(boxComponent, stage, { model: [] });
            verify(!box.enabled);
            before.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
            verify(!box.activeFocus, "Tab reached the empty box");
            mouseClick(box);
            verify(!box.popup.visible);
            box.model = ["Headset"];
            verify(box.enabled);
            before.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
            verify(box.activeFocus);
        }

        function test_rowTexts_data() {
            return [
                { tag: "strings", textRole: "", model: ["English", "Français"], texts: ["English", "Français"] },
                { tag: "objects by text role", textRole: "name",
                  model: [{ name: "Speakers", id: 1 }, { name: "Headset", id: 2 }],
                  texts: ["Speakers", "Headset"] },
                { tag: "object without the member", textRole: "name", model: [{ label: "x" }], texts: [""] },
                { tag: "number entry", textRole: "", model: [42], texts: [""] },
                { tag: "markup shown as text", textRole: "name", model: [{ name: "<b>Mic</b>" }],
                  texts: ["<b>Mic</b>"] }
            ];
        }

        function test_rowTexts(data) {
            const box = openBox({ textRole: data.textRole, model: data.model });
            compare(rowTexts(box), data.texts);
            compare(box.popup.contentItem.itemAtIndex(0).contentItem.textFormat, Text.PlainText);
        }

        function test_rowColours() {
            const box = openBox({ model: ["one", "two", "three"] });
            const list = box.popup.contentItem;
            // Hovering a row highlights it; stepping back moves the highlight from under the mouse.
            const other = list.itemAtIndex(2);
            mouseMove(other);
            tryCompare(box, "highlightedIndex", 2);
            box.decrementCurrentIndex();
            compare(box.highlightedIndex, 1);
            const highlighted = list.itemAtIndex(1);
            tryCompare(highlighted.background, "color", Theme.primary);
            compare(highlighted.contentItem.color, Theme.textOnPrimary);
            verify(other.hovered);
            tryCompare(other.background, "color", Theme.surfaceAlt);
            compare(other.contentItem.color, Theme.text);
            tryCompare(list.itemAtIndex(0).background, "color", Theme.surface);
            compare(highlighted.height, 34);
            compare(highlighted.width, list.width);
            compare(highlighted.contentItem.leftPadding, 16);
        }

        function test_popupShowsEveryRowUnderTheBox() {
            const entries = [];
            for (let i = 0; i < 20; ++i)
                entries.push("Entry " + i);
            const box = openBox({ model: entries });
            compare(box.popup.y, box.height);
            compare(box.popup.width, box.width);
            tryCompare(box.popup, "height", 20 * 34 + 2);
            compare(box.popup.contentItem.count, 20);
            compare(box.popup.background.border.color, Theme.divider);
        }

        // The open list in both palettes, for the eye.
        function test_screenshot_data() {
            return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }];
        }

        function test_screenshot(data) {
            Theme.mode = data.mode;
            const box = openBox({ textRole: "name",
                                  model: [{ name: "Speakers" }, { name: "Headset" }, { name: "USB" }] });
            mouseMove(box.popup.contentItem.itemAtIndex(1));
            wait(Theme.animFast * 2);
            verify(Harness.screenshot(stage, "open-list") !== "");
            Theme.mode = "auto";
        }

        // The open list is named by what the box chooses, and the choice in force is marked
        // selected, whichever row the pointer or the keys highlight.
        function test_openListForAScreenReader() {
            const box = openBox({ model: ["English", "Français", "Deutsch"], currentIndex: 1 });
            box.Accessible.name = "Language";
            const list = box.popup.contentItem;
            compare(list.parent.Accessible.name, "Language");
            compare(list.Accessible.name, "Language");
            mouseMove(list.itemAtIndex(2));
            tryCompare(box, "highlightedIndex", 2);
            compare([0, 1, 2].map(i => list.itemAtIndex(i).Accessible.selected), [false, true, false]);
        }

        function test_closedBoxHoldsNoRows() {
            const box = createTemporaryObject(boxComponent, stage, { model: ["one", "two"] });
            compare(box.popup.contentItem.count, 0);
            box.popup.open();
            tryCompare(box.popup.contentItem, "count", 2);
            box.popup.close();
            tryCompare(box.popup.contentItem, "count", 0);
        }

        function test_activatedByClickOnARow() {
            const box = openBox({ textRole: "label", valueRole: "code",
                                  model: [{ label: "English", code: "en" }, { label: "Français", code: "fr" }] });
            const spy = createTemporaryObject(spyComponent, stage, { target: box, signalName: "activated" });
            mouseClick(box.popup.contentItem.itemAtIndex(1));
            compare(spy.count, 1);
            compare(box.currentValue, "fr");
        }

        // A box inside a popup, as in a dialog, takes the palette of the moment in both looks.
        function test_closedBoxFollowsThePaletteInsideAPopup() {
            const popup = createTemporaryObject(popupComponent, stage);
            popup.open();
            tryCompare(popup, "opened", true);
            const box = popup.box;
            for (const mode of ["dark", "light"]) {
                Theme.mode = mode;
                compare(box.palette.button, Theme.surface, mode);
                compare(box.palette.buttonText, Theme.text, mode);
                compare(box.palette.dark, Theme.textSecondary, mode);
            }
            Theme.mode = "auto";
        }

        Component {
            id: popupComponent

            Popup {
                property alias box: box

                ThemedComboBox {
                    id: box

                    model: ["one", "two"]
                }
            }
        }

        Component {
            id: spyComponent

            SignalSpy {}
        }
    }
}
