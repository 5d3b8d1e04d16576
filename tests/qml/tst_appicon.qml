import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 100
    height: 100

    TestCase {
        readonly property string svgHead: "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' "

        function outline(tint, path) {
            return svgHead + "fill='none' stroke='" + tint + "' stroke-width='2' "
                    + "stroke-linecap='round' stroke-linejoin='round'><path d='" + path + "'/></svg>";
        }

        function filledForm(tint, path) {
            return svgHead + "fill='" + tint + "'><path d='" + path + "'/></svg>";
        }

        function icon(properties) {
            return createTemporaryObject(iconComponent, stage, properties);
        }

        name: "AppIcon"
        when: windowShown

        Component {
            id: iconComponent

            AppIcon {}
        }

        Component {
            id: galleryComponent

            Rectangle {
                property alias model: glyphs.model

                width: 9 * 48
                height: 4 * 48
                color: "white"

                Grid {
                    columns: 9

                    Repeater {
                        id: glyphs

                        Item {
                            required property string modelData

                            width: 48
                            height: 48

                            AppIcon {
                                anchors.centerIn: parent
                                name: parent.modelData
                                size: 32
                                color: "#0F172A"
                            }
                        }
                    }
                }
            }
        }

        function test_source_data() {
            const probe = icon({});
            const phone = probe._paths["phone"];
            const chatFill = probe._filledPaths["chat-fill"];
            return [
                { tag: "outline glyph", name: "check", color: "#1EC26A", filled: false,
                  source: outline("%231ec26a", "M20 6L9 17l-5-5") },
                { tag: "filled set drawn filled", name: "chat-fill", color: "#E04855", filled: false,
                  source: filledForm("%23e04855",
                                     "M20 2H4c-1.1 0-1.99 .9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM9 11H7V9h2v2zm4 0h-2V9h2v2zm4 0h-2V9h2v2z") },
                { tag: "outline glyph asked filled", name: "phone", color: "white", filled: true,
                  source: filledForm("%23ffffff", phone) },
                { tag: "phone-incoming is the arrow then the handset", name: "phone-incoming",
                  color: "black", filled: false, source: outline("%23000000", "M16 2v6h6M23 1l-7 7" + phone) },
                { tag: "transparent tint is opaque black", name: "plus", color: "transparent",
                  filled: false, source: outline("%23000000", "M12 5v14M5 12h14") },
                { tag: "alpha dropped", name: "x", color: Qt.rgba(1, 0, 0, 0.3), filled: false,
                  source: outline("%23ff0000", "M18 6L6 18M6 6l12 12") },
                { tag: "empty name", name: "", color: "red", filled: false, source: "" },
                { tag: "unknown name", name: "rocket", color: "red", filled: false, source: "" },
                { tag: "unknown name filled", name: "rocket", color: "red", filled: true, source: "" },
                { tag: "object member is no icon", name: "constructor", color: "red", filled: true,
                  source: "" }
            ];
        }

        function test_source(data) {
            const item = icon({ name: data.name, color: data.color, filled: data.filled });
            compare(String(item.source), data.source === "" ? "" : String(Qt.url(data.source)));
        }

        function test_normalisePath_data() {
            return [
                { tag: "pair", input: "-1.99.9", output: "-1.99 .9" },
                { tag: "run of four", input: "-.08.47.12.61", output: "-.08 .47 .12 .61" },
                { tag: "nothing packed", input: "M12 5v14M5 12h14", output: "M12 5v14M5 12h14" },
                { tag: "integer before point", input: "M2 .5", output: "M2 .5" }
            ];
        }

        function test_normalisePath(data) {
            compare(icon({})._normalisePath(data.input), data.output);
        }

        function test_sizeAndRendering() {
            const item = icon({ name: "phone", size: 16 });
            compare(item.width, 16);
            compare(item.height, 16);
            compare(item.sourceSize, Qt.size(64, 64));
            tryCompare(item, "status", Image.Ready);
            compare(item.implicitWidth, 64);
            compare(item.implicitHeight, 64);
            item.name = "";
            compare(item.width, 16);
        }

        function test_setsHoldEveryGlyphAndEachRenders() {
            const probe = icon({});
            const outlines = Object.keys(probe._paths);
            const filled = Object.keys(probe._filledPaths);
            compare(outlines.length, 34);
            compare(filled, ["phone-fill", "clock-fill", "chat-fill", "mobile-send", "settings-fill"]);
            const named = ["phone", "phone-off", "phone-incoming", "chat", "clock", "gift", "smartphone",
                           "smartphone-plus", "settings", "credit-card", "backspace", "mic", "mic-off",
                           "pause", "play", "person", "x", "folder", "file", "arrow-up", "check", "chevron-left", "chevron-right",
                           "logout", "send", "trash", "plus", "menu", "refresh", "user-circle", "globe",
                           "external-link", "shield-check", "wifi-off"];
            compare(outlines, named);

            // A path the SVG renderer cannot read is reported as a warning.
            failOnWarning(/./);
            for (const glyph of outlines.concat(filled)) {
                const item = icon({ name: glyph, size: 24, color: "black" });
                tryCompare(item, "status", Image.Ready, 5000, glyph);
                verify(item.implicitWidth === 96, glyph);
            }
        }

        // Every glyph at 32 px, outline set first, for the eye.
        function test_gallery() {
            const probe = icon({});
            const names = Object.keys(probe._paths).concat(Object.keys(probe._filledPaths));
            const gallery = createTemporaryObject(galleryComponent, stage, { model: names });
            stage.width = gallery.width;
            stage.height = gallery.height;
            const icons = [];
            for (let i = 0; i < names.length; ++i)
                icons.push(gallery.children[0].children[i].children[0]);
            tryVerify(() => icons.every(glyph => glyph.status === Image.Ready));
            verify(Harness.screenshot(gallery, "gallery") !== "");
        }

        function test_glyphIsDrawnInItsTint() {
            const item = icon({ name: "chat-fill", size: 24, color: "#E04855" });
            tryCompare(item, "status", Image.Ready);
            Harness.waitForFrame(item);
            const image = grabImage(item);
            // The bubble's body, left of its three dots.
            const pixel = image.pixel(4, 6);
            fuzzyCompare(pixel.r, 0xe0 / 255, 0.02);
            fuzzyCompare(pixel.g, 0x48 / 255, 0.02);
            fuzzyCompare(pixel.b, 0x55 / 255, 0.02);
        }
    }
}
