import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 240
    height: 720

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        function rail(properties) {
            const item = createTemporaryObject(railComponent, stage, properties);
            Harness.waitForFrame(item);
            return item;
        }

        function entry(item, index) {
            return findChild(item, "navEntry" + index);
        }

        function cleanup() {
            App.session.email = "";
            Harness.setLanguage("en");
            Theme.mode = "auto";
        }

        name: "SideRail"
        when: windowShown

        Component {
            id: railComponent

            SideRail {
                height: 720
            }
        }

        Component {
            id: spyComponent

            SignalSpy {}
        }

        function test_entries() {
            const item = rail({});
            const expected = [["phone-fill", "Call"], ["clock-fill", "History"], ["chat-fill", "SMS"],
                              ["mobile-send", "Mobile Recharge"], ["person", "Contacts"],
                              ["settings-fill", "Settings"]];
            for (let i = 0; i < expected.length; ++i) {
                const row = entry(item, i);
                verify(row, "entry " + i);
                compare(findChild(row, "navIcon").name, expected[i][0]);
                compare(findChild(row, "navIcon").size, 8);
                compare(findChild(row, "navLabel").text, expected[i][1]);
                compare(row.height, 40);
            }
            compare(item.primaryItems.length, 5);
            compare(item.settingsIndex, 5);
            compare(item.width, 200);
            // Settings is pinned to the bottom, below the upper group.
            verify(entry(item, 5).mapToItem(item, 0, 0).y > item.height / 2);
        }

        function test_selection_data() {
            return [
                { tag: "Mobile Recharge", current: 3, hover: -1, selected: 3 },
                { tag: "hovering another entry", current: 3, hover: 0, selected: 3 },
                { tag: "Settings at the bottom", current: 5, hover: -1, selected: 5 },
                { tag: "no matching entry", current: -1, hover: -1, selected: -1 }
            ];
        }

        function test_selection(data) {
            mouseMove(stage, 230, 5);
            const item = rail({ currentIndex: data.current });
            if (data.hover >= 0)
                mouseMove(entry(item, data.hover));
            for (let i = 0; i <= 5; ++i) {
                const expected = i === data.selected ? Theme.primaryText
                               : i === data.hover ? Theme.text : Theme.textSecondary;
                const row = entry(item, i);
                tryCompare(findChild(row, "navLabel"), "color", expected);
                compare(findChild(row, "navIcon").color, expected, "icon of entry " + i);
                compare(findChild(row, "navLabel").font.weight, Font.Normal);
                compare(row.selected, i === data.selected);
            }
        }

        function test_clickAsksAndDoesNotSelect() {
            const item = rail({ currentIndex: 1 });
            const spy = createTemporaryObject(spyComponent, stage, { target: item, signalName: "navigate" });
            mouseClick(entry(item, 4));
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], 4);
            compare(item.currentIndex, 1);
            // The selected entry asks again.
            mouseClick(entry(item, 1));
            compare(spy.count, 2);
            compare(spy.signalArguments[1][0], 1);
            mouseClick(entry(item, 5));
            compare(spy.signalArguments[2][0], 5);
        }

        function test_userChip_data() {
            return [
                { tag: "lower-case letter", email: "jane@example.test", letter: "J" },
                { tag: "digit", email: "7seas@example.test", letter: "7" },
                { tag: "markup stays text", email: "<b>x@example.test", letter: "<" }
            ];
        }

        function test_userChip(data) {
            const item = rail({});
            const chip = findChild(item, "userChip");
            verify(!chip.visible);
            App.session.email = data.email;
            verify(chip.visible);
            compare(findChild(item, "avatarLetter").text, data.letter);
            compare(findChild(item, "chipEmail").text, data.email);
            compare(findChild(item, "chipEmail").textFormat, Text.PlainText);
            App.session.email = "";
            verify(!chip.visible);
        }

        function test_longAddressIsElided() {
            const item = rail({});
            App.session.email = "someone.with.a.rather.long.address@example.test";
            Harness.waitForFrame(item);
            verify(findChild(item, "chipEmail").truncated);
            App.session.email = "jo@ex.test";
            Harness.waitForFrame(item);
            verify(!findChild(item, "chipEmail").truncated);
        }

        function test_chipHoverAndSignOut() {
            const item = rail({});
            App.session.email = "jane@example.test";
            const chip = findChild(item, "userChip");
            Harness.waitForFrame(item);
            compare(chip.color, Qt.rgba(0, 0, 0, 0));
            mouseMove(findChild(item, "chipEmail"));
            tryCompare(chip, "color", Theme.surfaceAlt);
            const button = findChild(item, "signOutButton");
            mouseMove(button);
            // Over the sign-out button the chip stays tinted and the button adds its own red.
            tryCompare(chip, "color", Theme.surfaceAlt);
            tryCompare(button.background, "color", Qt.rgba(0.94, 0.27, 0.27, 0.12));
            const spy = createTemporaryObject(spyComponent, stage, { target: item, signalName: "signOutRequested" });
            mouseClick(button);
            compare(spy.count, 1);
            mouseMove(stage, 230, 5);
            tryCompare(chip, "color", Qt.rgba(0, 0, 0, 0));
        }

        // The entries are one Tab stop, the current tab's entry, and the sign-out button
        // another; Up and Down go round the entries, Space and Return ask for the entry's tab.
        function test_keyboard_data() {
            return [
                { tag: "on the first tab", current: 0 },
                { tag: "on the fourth tab", current: 3 },
                { tag: "on the settings", current: 5 }
            ];
        }

        function test_keyboard(data) {
            App.session.email = "jane@example.test";
            const tabStop = rail({ currentIndex: data.current });
            entry(tabStop, data.current).forceActiveFocus(Qt.TabFocusReason);
            compare(chain.namesReached(test, tabStop, 7).sort(),
                    ["navEntry" + data.current, "signOutButton"].sort());
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(entry(tabStop, data.current).activeFocus, "Backtab comes back to the current entry");
            if (data.current !== 0)
                return;

            const item = tabStop;
            const spy = createTemporaryObject(spyComponent, stage, { target: item, signalName: "navigate" });

            entry(item, 0).forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Up);
            verify(entry(item, 5).activeFocus, "Up from the first entry goes round to Settings");
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            verify(entry(item, 1).activeFocus);
            compare(spy.count, 0);
            keyClick(Qt.Key_Space);
            keyClick(Qt.Key_Return);
            compare(spy.count, 2);
            compare(spy.signalArguments[0][0], 1);
            compare(spy.signalArguments[1][0], 1);
            compare(item.currentIndex, 0);
        }

        // The ring marks the keyboard's entry, not the clicked one; the selection is a state a
        // screen reader reads, not only a colour.
        function test_focusRingAndSelectedState() {
            const item = rail({ currentIndex: 2 });
            mouseClick(entry(item, 3));
            verify(entry(item, 3).activeFocus);
            verify(!findChild(entry(item, 3), "focusMark").visible, "no ring after a click");
            keyClick(Qt.Key_Down);
            verify(entry(item, 4).activeFocus);
            verify(findChild(entry(item, 4), "focusMark").visible, "a ring after a key");
            for (let i = 0; i <= 5; ++i) {
                compare(entry(item, i).Accessible.selected, i === 2, "entry " + i);
                compare(entry(item, i).Accessible.role, Accessible.PageTab);
            }
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                compare(findChild(entry(item, 4), "focusMark").border.color, Theme.focusRing);
                // The recoloured icons load anew.
                for (let i = 0; i <= 5; ++i)
                    tryCompare(findChild(entry(item, i), "navIcon"), "status", Image.Ready);
                verify(Harness.screenshot(item, "focus-ring") !== "");
            }
        }

        function test_frenchLabels() {
            const item = rail({});
            Harness.setLanguage("fr");
            const expected = ["Appeler", "Historique", "SMS", "Recharge mobile", "Contacts", "Paramètres"];
            Harness.waitForFrame(item);
            for (let i = 0; i < expected.length; ++i) {
                const label = findChild(entry(item, i), "navLabel");
                const icon = findChild(entry(item, i), "navIcon");
                compare(label.text, expected[i]);
                // The icon is drawn at its size, which leaves the longest label its room.
                compare(icon.width, icon.size, "icon of entry " + i);
                compare(icon.height, icon.size, "icon of entry " + i);
                verify(!label.truncated, label.text + " shown whole");
            }
        }
    }
}
