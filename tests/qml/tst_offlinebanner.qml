import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 720
    height: 200

    TestCase {
        function banner(width) {
            const item = createTemporaryObject(bannerComponent, stage, { width: width });
            Harness.waitForFrame(item);
            return item;
        }

        function cleanup() {
            App.network.online = true;
            Harness.setLanguage("en");
        }

        name: "OfflineBanner"
        when: windowShown

        Component {
            id: bannerComponent

            OfflineBanner {}
        }

        function test_slidesInAndOut() {
            const item = banner(720);
            compare(item.height, 0);
            verify(!item.visible);
            App.network.online = false;
            verify(item.offline);
            tryVerify(() => item.visible && item.height > 0 && item.height < 44, 1000,
                      "visible from the first frame of its growth");
            tryCompare(item, "height", 44);
            App.network.online = true;
            tryVerify(() => item.height > 0 && item.height < 44, 1000);
            verify(item.visible, "visible until it has shrunk to nothing");
            tryCompare(item, "visible", false);
            compare(item.height, 0);
        }

        function test_quickReturnShrinksFromWhereItWas() {
            const item = banner(720);
            let highest = 0;
            const track = () => { highest = Math.max(highest, item.height); };
            item.heightChanged.connect(track);
            App.network.online = false;
            tryVerify(() => item.height > 0);
            App.network.online = true;
            tryCompare(item, "visible", false);
            item.heightChanged.disconnect(track);
            verify(highest > 0 && highest < 44, "reached " + highest);
        }

        function test_tagline_data() {
            return [
                { tag: "720 wide", width: 720, tagline: true },
                { tag: "480 wide", width: 480, tagline: false },
                { tag: "492 wide (row 460)", width: 492, tagline: false },
                { tag: "493 wide (row 461)", width: 493, tagline: true }
            ];
        }

        function test_tagline(data) {
            App.network.online = false;
            const item = banner(data.width);
            tryCompare(item, "height", 44);
            compare(findChild(item, "offlineTagline").visible, data.tagline);
            verify(findChild(item, "offlineMessage").visible);
            compare(findChild(item, "offlineIcon").width, 16);
            compare(findChild(item, "offlineIcon").height, 16);
            compare(item.color, Theme.accentRedFill);
        }

        // The window tells whether the banner can be seen: the service is re-checked then.
        function test_onScreenWithTheWindow() {
            banner(720);
            const window = stage.Window.window;
            verify(App.network.bannerOnScreen);
            window.showMinimized();
            tryCompare(App.network, "bannerOnScreen", false);
            window.showNormal();
            tryCompare(App.network, "bannerOnScreen", true);
            window.hide();
            tryCompare(App.network, "bannerOnScreen", false);
            window.show();
            tryCompare(App.network, "bannerOnScreen", true);
        }

        function test_frenchTexts() {
            App.network.online = false;
            const item = banner(720);
            Harness.setLanguage("fr");
            compare(findChild(item, "offlineMessage").text, "Pas de connexion Internet");
            compare(findChild(item, "offlineTagline").text,
                    "Les appels et SMS sont indisponibles tant que la connexion n’est pas rétablie.");
        }
    }
}
