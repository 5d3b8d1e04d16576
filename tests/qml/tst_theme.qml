import QtQuick
import QtTest
import Zentaloop

TestCase {
    name: "Theme"

    // Each test starts from a store without a mode: the theme writes each change at once.
    function cleanup() {
        Theme.mode = "auto";
        Harness.removeStoredValue("ui/mode");
    }

    function test_freshStoreIsAutoAndLight() {
        compare(Theme.mode, "auto");
        compare(Harness.storedValue("ui/mode"), undefined);
        // Qt 6.4 reports no colour scheme: "auto" gives the light palette.
        compare(Theme.dark, false);
        compare(Theme.background, "#f4f6f9");
    }

    function test_palette_data() {
        return [
            { tag: "light", mode: "light", dark: false },
            { tag: "dark", mode: "dark", dark: true },
            { tag: "auto", mode: "auto", dark: false },
            { tag: "capitalised name behaves as auto", mode: "Dark", dark: false },
            { tag: "unknown name behaves as auto", mode: "night", dark: false },
            { tag: "empty behaves as auto", mode: "", dark: false }
        ];
    }

    function test_palette(data) {
        Theme.mode = data.mode;
        compare(Theme.dark, data.dark);
        const expected = data.dark
            ? { background: "#101114", surface: "#1c1f24", surfaceAlt: "#252930",
                surfaceHover: "#2e333b", divider: "#2a2e34", callBgTop: "#1f2937",
                callBgBottom: "#0f172a", text: "#f4f5f7", textSecondary: "#a8b0bb",
                textDim: "#959da9", primaryText: "#6fa3f7", accentGreenText: "#1ec26a",
                accentOrangeText: "#f8ae1a", accentRedText: "#f27a82" }
            : { background: "#f4f6f9", surface: "#ffffff", surfaceAlt: "#eef1f5",
                surfaceHover: "#e2e6ec", divider: "#e2e5ea", callBgTop: "#ffffff",
                callBgBottom: "#e2e6ec", text: "#0f172a", textSecondary: "#475569",
                textDim: "#5a6577", primaryText: "#1b58b8", accentGreenText: "#107139",
                accentOrangeText: "#945400", accentRedText: "#b42d38" };
        for (const token in expected)
            compare(Theme[token], expected[token], token);
        const veil = data.dark ? 1 : 0;
        const alphas = data.dark ? { callOverlay: 0.08, callOverlayHi: 0.20, callOverlayMid: 0.10,
                                     callOverlayEdge: 0.20 }
                                 : { callOverlay: 0.06, callOverlayHi: 0.14, callOverlayMid: 0.09,
                                     callOverlayEdge: 0.18 };
        for (const token in alphas) {
            compare(Theme[token].r, veil, token);
            fuzzyCompare(Theme[token].a, alphas[token], 0.005, token);
        }
    }

    function test_fixedTokensAreTheSameInBothPalettes() {
        for (const mode of ["dark", "light"]) {
            Theme.mode = mode;
            compare(Theme.primary, "#246fe5");
            compare(Theme.secondary, Theme.primary);
            compare(Theme.brand, Theme.primary);
            compare(Theme.balanceGreen, Theme.accentGreenFill);
            compare(Theme.balanceOrange, Theme.accentOrangeFill);
            compare(Theme.balanceRed, Theme.accentRedFill);
            compare(Theme.accentRed, "#e04855");
            compare(Theme.textOnPrimary, "#ffffff");
            fuzzyCompare(Theme.primaryMuted.a, 0.16, 0.005);
            fuzzyCompare(Theme.primarySoft.a, 0.08, 0.005);
        }
    }

    function test_metricsFontsAndDurations() {
        compare([Theme.spacingXs, Theme.spacingS, Theme.spacingM, Theme.spacingL, Theme.spacingXl,
                 Theme.spacingXxl], [4, 8, 16, 24, 32, 48]);
        compare([Theme.radius, Theme.radiusLg, Theme.radiusPill], [8, 12, 999]);
        compare([Theme.topBarHeight, Theme.sidebarWidth], [56, 200]);
        compare([Theme.fontSizeXs, Theme.fontSizeS, Theme.fontSize, Theme.fontSizeM, Theme.fontSizeL,
                 Theme.fontSizeXl], [10, 11, 13, 15, 18, 24]);
        compare([Theme.animFast, Theme.animMedium], [120, 220]);
        compare(Theme.monoFontFamily, Qt.platform.os === "windows" ? "Consolas"
                                      : Qt.platform.os === "osx" ? "Menlo" : "monospace");
    }

    function test_modeIsPersisted_data() {
        return [{ tag: "dark", mode: "dark" }, { tag: "light", mode: "light" },
                { tag: "auto", mode: "auto" }];
    }

    function test_modeIsPersisted(data) {
        Theme.mode = data.mode === "auto" ? "dark" : "auto";
        Theme.mode = data.mode;
        tryVerify(() => Harness.storedValue("ui/mode") === data.mode, 3000);
    }
}
