import QtQuick
import QtTest
import Zentaloop

// A mode stored by an earlier run is in force as soon as the theme exists.
TestCase {
    name: "ThemeStored"

    function initTestCase() {
        Harness.setStoredValue("ui/mode", "dark");
    }

    function test_storedModeRestored() {
        compare(Theme.mode, "dark");
        compare(Theme.dark, true);
        compare(Theme.background, "#101114");
    }
}
