import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 600
    height: 300

    TestCase {
        function label(button) {
            return findChild(button, "buttonLabel");
        }

        function iconOf(button) {
            return findChild(button, "buttonIcon");
        }

        name: "Buttons"
        when: windowShown

        Component {
            id: primaryComponent

            PrimaryButton {}
        }

        Component {
            id: secondaryComponent

            SecondaryButton {}
        }

        function cleanup() {
            Theme.mode = "auto";
        }

        function test_primarySize() {
            const button = createTemporaryObject(primaryComponent, stage, { text: "Continue" });
            compare(button.implicitHeight, 38);
            // The layout rounds its items' implicit widths up to whole pixels.
            fuzzyCompare(button.implicitWidth, label(button).implicitWidth + 44, 1);
            verify(!iconOf(button).visible);

            const longer = createTemporaryObject(primaryComponent, stage,
                                                 { text: "Continue with a label that never elides" });
            fuzzyCompare(longer.implicitWidth, label(longer).implicitWidth + 44, 1);
            verify(!label(longer).truncated);

            button.width = 280;
            waitForItemPolished(button.contentItem);
            const centre = label(button).mapToItem(button, label(button).width / 2, 0).x;
            fuzzyCompare(centre, 140, 1);
        }

        function test_iconOnlyWhenNamed() {
            const button = createTemporaryObject(secondaryComponent, stage,
                                                 { text: "Refresh", iconName: "refresh" });
            verify(iconOf(button).visible);
            compare(iconOf(button).name, "refresh");
            compare(iconOf(button).size, 16);
            compare(iconOf(button).width, 16);
            compare(iconOf(button).height, 16);
            fuzzyCompare(button.implicitWidth, label(button).implicitWidth + 16 + 3 * 6 + 32, 1);
            button.iconName = "";
            verify(!iconOf(button).visible);
        }

        function test_primaryStates_data() {
            return [
                { tag: "at rest", enabled: true, press: false, fill: "colorBase", tint: "textOnPrimary" },
                { tag: "pressed", enabled: true, press: true, fill: "colorHover", tint: "textOnPrimary" },
                { tag: "disabled", enabled: false, press: false, fill: "surfaceAlt", tint: "textDim" },
                { tag: "red variant at rest", enabled: true, press: false, red: true, fill: "colorBase",
                  tint: "textOnPrimary" },
                { tag: "red variant pressed", enabled: true, press: true, red: true, fill: "colorHover",
                  tint: "textOnPrimary" }
            ];
        }

        function test_primaryStates(data) {
            const button = createTemporaryObject(primaryComponent, stage,
                                                 { text: "Send", iconName: "send", enabled: data.enabled });
            if (data.red) {
                button.colorBase = Qt.binding(() => Theme.accentRed);
                button.colorHover = Qt.binding(() => Theme.accentRedHi);
            }
            const expectedFill = data.fill === "colorBase" ? button.colorBase
                               : data.fill === "colorHover" ? button.colorHover : Theme[data.fill];
            if (data.press)
                mousePress(button);
            tryCompare(button.background, "color", expectedFill);
            compare(label(button).color, Theme[data.tint]);
            compare(iconOf(button).color, Theme[data.tint]);
            if (data.press) {
                mouseRelease(button);
                tryCompare(button.background, "color", button.colorBase);
            }
            if (data.red)
                compare(button.colorHover, "#c13641");
        }

        function test_disablingAnimatesTheFill() {
            const button = createTemporaryObject(primaryComponent, stage, { text: "Send" });
            compare(button.background.color, Theme.primary);
            button.enabled = false;
            compare(label(button).color, Theme.textDim);
            verify(!Qt.colorEqual(button.background.color, Theme.surfaceAlt),
                   "the fill reaches its disabled colour over " + Theme.animFast + " ms");
            tryCompare(button.background, "color", Theme.surfaceAlt, 1000);
        }

        function test_secondaryStates_data() {
            return [
                { tag: "at rest", enabled: true, hover: false, press: false, fill: "surface", tint: "text" },
                { tag: "hovered", enabled: true, hover: true, press: false, fill: "surfaceAlt", tint: "text" },
                { tag: "pressed", enabled: true, hover: true, press: true, fill: "surfaceHover", tint: "text" },
                { tag: "disabled", enabled: false, hover: false, press: false, fill: "surface", tint: "textDim" },
                { tag: "disabled, hovered", enabled: false, hover: true, press: false, fill: "surface",
                  tint: "textDim" }
            ];
        }

        function test_secondaryStates(data) {
            const button = createTemporaryObject(secondaryComponent, stage,
                                                 { text: "Cancel", iconName: "x", enabled: data.enabled });
            if (data.hover)
                mouseMove(button);
            if (data.press)
                mousePress(button);
            tryCompare(button.background, "color", Theme[data.fill]);
            compare(button.background.border.color, Theme.divider);
            compare(button.background.border.width, 1);
            compare(label(button).color, Theme[data.tint]);
            compare(iconOf(button).color, Theme[data.tint]);
            compare(button.implicitHeight, 38);
            if (data.press)
                mouseRelease(button);
            mouseMove(stage, 590, 290);
        }

        function test_paletteSwitchAnimatesButtonFills() {
            Theme.mode = "light";
            const button = createTemporaryObject(secondaryComponent, stage, { text: "Cancel" });
            tryCompare(button.background, "color", Theme.surface);
            Theme.mode = "dark";
            verify(!Qt.colorEqual(button.background.color, Theme.surface));
            tryCompare(button.background, "color", Theme.surface, 1000);
        }

        // The widgets side by side in both palettes, for the eye.
        function test_gallery_data() {
            return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }];
        }

        function test_gallery(data) {
            Theme.mode = data.mode;
            const gallery = createTemporaryObject(galleryComponent, stage);
            wait(Theme.animFast * 2);
            verify(Harness.screenshot(gallery, "widgets") !== "");
        }

        // The ring shows where the keyboard is, never where a click left the focus, in the focus
        // colour of each palette.
        function test_focusRing_data() {
            return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }];
        }

        function test_focusRing(data) {
            Theme.mode = data.mode;
            const row = createTemporaryObject(focusRowComponent, stage);
            const buttons = [row.primary, row.secondary, row.tool];
            const ring = button => findChild(button, "focusMark");
            mouseClick(row.primary);
            verify(row.primary.activeFocus);
            verify(!ring(row.primary).visible, "no ring after a click");
            keyClick(Qt.Key_Tab);
            verify(row.secondary.activeFocus);
            verify(ring(row.secondary).visible);
            compare(ring(row.secondary).border.color, Theme.focusRing);
            keyClick(Qt.Key_Tab);
            verify(row.tool.activeFocus);
            verify(ring(row.tool).visible && !ring(row.secondary).visible);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(ring(row.primary).visible);
            wait(Theme.animFast * 2);
            verify(Harness.screenshot(row, "focus-ring") !== "");
        }

        function test_clickedOncePerClick() {
            const button = createTemporaryObject(primaryComponent, stage, { text: "Send" });
            const spy = createTemporaryObject(spyComponent, stage, { target: button, signalName: "clicked" });
            mouseClick(button);
            mouseClick(button);
            compare(spy.count, 2);
            button.enabled = false;
            mouseClick(button);
            compare(spy.count, 2);
        }

        Component {
            id: spyComponent

            SignalSpy {}
        }

        Component {
            id: focusRowComponent

            Rectangle {
                property alias primary: primary
                property alias secondary: secondary
                property alias tool: tool

                width: 360
                height: 70
                color: Theme.background

                Row {
                    anchors.centerIn: parent
                    spacing: 16

                    PrimaryButton { id: primary; text: "Continue" }
                    SecondaryButton { id: secondary; text: "Cancel" }
                    IconToolButton { id: tool; text: "Refresh"; iconName: "refresh" }
                }
            }
        }

        Component {
            id: galleryComponent

            Rectangle {
                width: 600
                height: 300
                color: Theme.background

                Column {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12

                    Row {
                        spacing: 12

                        PrimaryButton { text: "Continue" }
                        PrimaryButton { text: "Send"; iconName: "send" }
                        PrimaryButton { text: "Sending…"; enabled: false }
                    }

                    Row {
                        spacing: 12

                        PrimaryButton {
                            text: "Confirm"
                            colorBase: Theme.accentGreen
                            colorHover: Theme.accentGreenHi
                        }

                        PrimaryButton {
                            text: "Delete account"
                            colorBase: Theme.accentRed
                            colorHover: Theme.accentRedHi
                        }

                        PrimaryButton { text: "Buy credit"; width: 280 }
                    }

                    Row {
                        spacing: 12

                        SecondaryButton { text: "Cancel" }
                        SecondaryButton { text: "Refresh"; iconName: "refresh" }
                        SecondaryButton { text: "Disabled"; enabled: false }
                    }

                    Section {
                        width: 568
                        title: "Audio"
                        subtitle: "Devices used for calls"

                        ThemedComboBox { model: ["Speakers", "Headset"] }
                    }
                }
            }
        }
    }
}
