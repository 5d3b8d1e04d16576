pragma Singleton

import QtQuick
import Zentaloop

// The design tokens: two palettes around fixed brand colours, spacing, radii, metrics, fonts
// and durations. Documents bind to a token, never copy it, so a palette switch re-tints the
// open window at once.
QtObject {
    id: theme

    // "auto" follows the system colour scheme; "dark" and "light" override it. Any other value
    // selects the palette as "auto" does. Kept in the store below.
    property alias mode: store.mode

    readonly property bool dark: mode === "light" ? false
                                                  : mode === "dark" ? true : _systemDark
    // Qt 6.4's style hints have no colour scheme (undefined here), so "auto" is light unless a
    // newer Qt reports the system dark. Read by name: 6.4's type information lacks it.
    readonly property bool _systemDark: Application.styleHints["colorScheme"] === 2 /* Qt.Dark */ // qmllint disable type

    // Fixed colours, the same in both palettes.
    readonly property color primary: "#246FE5"
    readonly property color primaryHover: "#1B58B8"
    readonly property color primaryMuted: Qt.rgba(0.14, 0.43, 0.90, 0.16)
    readonly property color primarySoft: Qt.rgba(0.14, 0.43, 0.90, 0.08)
    readonly property color accentGreen: "#1EC26A"
    readonly property color accentGreenHi: "#179F55"
    readonly property color accentOrange: "#F8AE1A"
    readonly property color accentRed: "#E04855"
    readonly property color accentRedHi: "#C13641"
    // Fills that carry white text or icons: the accents above are too light under white (2.3:1
    // for the green, 4.0:1 for the red), so confirm and destructive buttons take deeper ones.
    readonly property color accentGreenFill: "#13843F"
    readonly property color accentGreenFillHi: "#0F7038"
    readonly property color accentOrangeFill: "#AD5F00"
    readonly property color accentRedFill: "#D23B48"
    readonly property color secondary: "#246FE5"
    readonly property color brand: primary

    // Palette-dependent colours.
    readonly property color background: dark ? "#101114" : "#F4F6F9"
    readonly property color surface: dark ? "#1C1F24" : "#FFFFFF"
    readonly property color surfaceAlt: dark ? "#252930" : "#EEF1F5"
    readonly property color surfaceHover: dark ? "#2E333B" : "#E2E6EC"
    readonly property color divider: dark ? "#2A2E34" : "#E2E5EA"
    readonly property color callBgTop: dark ? "#1F2937" : "#FFFFFF"
    readonly property color callBgBottom: dark ? "#0F172A" : "#E2E6EC"
    // In-call veils take the luminance opposite to the surface beneath them.
    readonly property color callOverlay: dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
    readonly property color callOverlayHi: dark ? Qt.rgba(1, 1, 1, 0.20) : Qt.rgba(0, 0, 0, 0.14)
    readonly property color callOverlayMid: dark ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.09)
    readonly property color callOverlayEdge: dark ? Qt.rgba(1, 1, 1, 0.20) : Qt.rgba(0, 0, 0, 0.18)
    readonly property color text: dark ? "#F4F5F7" : "#0F172A"
    readonly property color textSecondary: dark ? "#A8B0BB" : "#475569"
    // Dim, yet small text in it still reads at 4.5:1 on every surface of its palette.
    readonly property color textDim: dark ? "#959DA9" : "#5A6577"
    // The keyboard-focus ring: a lighter blue reads on the dark surfaces, a deeper one on the
    // light ones, and either stands apart from a primary fill across the ring's gap.
    readonly property color focusRing: dark ? "#6FA3F7" : "#1B58B8"
    // Text in the accents' hues (links, selected entries, success, warnings, errors): deeper
    // on the light palette, lighter on the dark one, so small text reads at 4.5:1 on every
    // surface, hovered and selected rows included. Dots, bars and icons keep the accents.
    readonly property color primaryText: dark ? "#6FA3F7" : "#1B58B8"
    readonly property color accentGreenText: dark ? accentGreen : "#107139"
    readonly property color accentOrangeText: dark ? accentOrange : "#945400"
    readonly property color accentRedText: dark ? "#F27A82" : "#B42D38"

    readonly property color textOnPrimary: "#FFFFFF"
    // The balance view model's colour statuses. The pill carries its amount in white: the
    // deeper fills.
    readonly property color balanceGreen: accentGreenFill
    readonly property color balanceOrange: accentOrangeFill
    readonly property color balanceRed: accentRedFill

    readonly property int spacingXs: 4
    readonly property int spacingS: 8
    readonly property int spacingM: 16
    readonly property int spacingL: 24
    readonly property int spacingXl: 32
    readonly property int spacingXxl: 48
    readonly property int radius: 8
    readonly property int radiusLg: 12
    // Larger than any control, so both ends of a pill are semicircles.
    readonly property int radiusPill: 999
    readonly property int topBarHeight: 56
    readonly property int sidebarWidth: 200

    // One family name; where it is missing the platform substitutes another.
    readonly property string monoFontFamily: Qt.platform.os === "windows" ? "Consolas"
                                             : Qt.platform.os === "osx" ? "Menlo" : "monospace"
    readonly property int fontSizeXs: 10
    readonly property int fontSizeS: 11
    readonly property int fontSize: 13
    readonly property int fontSizeM: 15
    readonly property int fontSizeL: 18
    readonly property int fontSizeXl: 24

    readonly property int animFast: 120
    readonly property int animMedium: 220

    // "ui/mode" in the application's default settings store, the one the session uses.
    readonly property SettingsStore _store: SettingsStore {
        id: store

        property string mode: "auto"

        category: "ui"
    }
}
