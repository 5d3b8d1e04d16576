import QtQuick
import QtQuick.Layouts
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 400
    height: 600

    TestCase {
        name: "Section"
        when: windowShown

        Component {
            id: sectionComponent

            ColumnLayout {
                property alias section: section
                property alias title: section.title
                property alias subtitle: section.subtitle
                property alias body: body

                width: 400

                Section {
                    id: section

                    Rectangle {
                        id: body

                        implicitHeight: 50
                        Layout.fillWidth: true
                    }
                }
            }
        }

        function make(properties) {
            const holder = createTemporaryObject(sectionComponent, stage, properties);
            Harness.waitForFrame(holder);
            return holder;
        }

        function test_rows_data() {
            const longText = "A subtitle long enough to need several lines inside a card that is four "
                           + "hundred pixels wide, so that the card grows with its wrapped lines.";
            return [
                { tag: "body only", title: "", subtitle: "" },
                { tag: "title", title: "Audio", subtitle: "" },
                { tag: "title and subtitle", title: "Audio", subtitle: "Devices used for calls" },
                { tag: "long subtitle", title: "Audio", subtitle: longText }
            ];
        }

        function test_rows(data) {
            const holder = make({ title: data.title, subtitle: data.subtitle });
            const section = holder.section;
            const bodyTop = holder.body.mapToItem(section, 0, 0).y;
            const title = findChild(section, "sectionTitle");
            const subtitle = findChild(section, "sectionSubtitle");
            compare(title.visible, data.title !== "");
            compare(subtitle.visible, data.subtitle !== "");
            let expectedTop = 24;
            if (data.title !== "")
                expectedTop += title.height + 8;
            if (data.subtitle !== "")
                expectedTop += subtitle.height + 8;
            compare(bodyTop, expectedTop);
            compare(section.implicitHeight, expectedTop + 50 + 24);
            compare(section.width, 400);
            if (data.subtitle.length > 60) {
                verify(subtitle.lineCount > 1);
                verify(subtitle.width <= 400 - 48);
            }
        }

        // A long (translated) title takes more lines rather than being cut at the card's edge.
        function test_longTitleWraps() {
            const holder = make({ title: "A title far too long to fit on one line of a card this narrow at all" });
            const title = findChild(holder.section, "sectionTitle");
            verify(title.lineCount > 1, "lines: " + title.lineCount);
            verify(title.contentWidth <= holder.section.width - 48, "the title is " + title.contentWidth + " wide");
        }

        function test_cardLooksFollowTheTheme() {
            const section = make({ title: "Audio" }).section;
            for (const mode of ["light", "dark"]) {
                Theme.mode = mode;
                // Cards change at once with the palette.
                compare(section.color, Theme.surface);
                compare(section.border.color, Theme.divider);
            }
            compare(section.radius, 12);
            Theme.mode = "auto";
        }
    }
}
