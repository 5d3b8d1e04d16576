import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 240
    height: 720

    TestCase {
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
                const expected = i === data.selected ? Theme.primary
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

        function test_frenchLabels() {
            const item = rail({});
            Harness.setLanguage("fr");
            const expected = ["Appeler", "Historique", "SMS", "Recharge mobile", "Contacts", "Paramètres"];
            for (let i = 0; i < expected.length; ++i)
                compare(findChild(entry(item, i), "navLabel").text, expected[i]);
        }
    }
}
