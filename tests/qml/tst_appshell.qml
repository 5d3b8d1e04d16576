import QtQuick
import QtTest
import Zentaloop

// Items under test live in a visible stage: a TestCase itself is never shown.
Item {
    id: stage

    width: 720
    height: 720

    TestCase {
        function shell() {
            const item = createTemporaryObject(shellComponent, stage);
            Harness.waitForFrame(item);
            return item;
        }

        function init() {
            App.session.email = "jane.doe@example.test";
            App.session.sipDomain = "sip.zentaloop.test";
            App.auth.state = 3;
            App.balance.formatted = "12.500 €";
            App.balance.colorStatus = 0;
            App.api.inFlightCount = 0;
            App.network.online = true;
        }

        function cleanup() {
            App.session.email = "";
            Theme.mode = "auto";
            Harness.setLanguage("en");
        }

        name: "AppShell"
        when: windowShown

        Component {
            id: shellComponent

            // The window's arrangement: the shell filling it, the banner over its top edge.
            Item {
                property alias shell: shell
                property alias banner: banner

                anchors.fill: parent

                AppShell {
                    id: shell

                    anchors.fill: parent

                    Rectangle {
                        objectName: "page"
                        anchors.fill: parent
                        color: Theme.background
                    }
                }

                OfflineBanner {
                    id: banner

                    anchors {
                        top: parent.top
                        left: parent.left
                        right: parent.right
                    }
                    z: 1000
                }
            }
        }

        Component {
            id: spyComponent

            SignalSpy {}
        }

        function test_layout() {
            const item = shell().shell;
            const rail = findChild(item, "sideRail");
            const bar = findChild(item, "topBar");
            const content = findChild(item, "contentArea");
            compare(rail.width, 200);
            compare(rail.height, 720);
            compare(bar.mapToItem(item, 0, 0).x, 200);
            compare(bar.width, 520);
            compare(bar.height, 56);
            compare(content.mapToItem(item, 0, 0).y, 56);
            compare(content.height, 720 - 56);
            verify(content.clip);
            // Declared children go into the content area.
            compare(findChild(item, "page").parent, content);
            // The rail's brand row continues the top bar's bottom rule.
            compare(findChild(rail, "navEntry0").mapToItem(item, 0, 0).y, 56 + 16);
        }

        function test_activityLine() {
            const item = shell().shell;
            const line = findChild(item, "activityLine");
            const content = findChild(item, "contentArea");
            verify(!line.visible);
            App.api.inFlightCount = 2;
            verify(line.visible);
            tryCompare(content, "height", 720 - 58);
            compare(line.height, 2);
            compare(content.mapToItem(item, 0, 0).y, 58);
            App.api.inFlightCount = 0;
            verify(!line.visible);
            tryCompare(content, "height", 720 - 56);
            compare(content.mapToItem(item, 0, 0).y, 56);
        }

        // The line is drawn in its own two rows: the top bar above it (its divider included) and
        // the content below it look as they do without it.
        function test_activityLineDrawsInItsTwoRows() {
            const item = shell().shell;
            const idle = grabImage(item);
            App.api.inFlightCount = 1;
            tryCompare(findChild(item, "contentArea"), "height", 720 - 58);
            Harness.waitForFrame(item);
            const busy = grabImage(item);
            for (let x = 200; x < 720; x += 3) {
                for (const y of [52, 53, 54, 55])
                    verify(Qt.colorEqual(busy.pixel(x, y), idle.pixel(x, y)), `top bar at ${x},${y}`);
                for (const y of [58, 59, 60])
                    verify(Qt.colorEqual(busy.pixel(x, y), idle.pixel(x, 62)), `content at ${x},${y}`);
            }
        }

        function test_signalsLeaveTheShell() {
            const item = shell().shell;
            const navigate = createTemporaryObject(spyComponent, stage, { target: item, signalName: "navigate" });
            const signOut = createTemporaryObject(spyComponent, stage, { target: item, signalName: "signOutRequested" });
            const buy = createTemporaryObject(spyComponent, stage, { target: item, signalName: "buyCreditRequested" });
            mouseClick(findChild(item, "navEntry2"));
            compare(navigate.count, 1);
            compare(navigate.signalArguments[0][0], 2);
            compare(item.currentIndex, 0, "the owner of the tab decides");
            mouseClick(findChild(item, "signOutButton"));
            compare(signOut.count, 1);
            mouseClick(findChild(item, "balancePill"));
            compare(buy.count, 1);
            compare(App.auth.logoutCalls, 0, "the shell calls nothing on App");
        }

        function test_currentIndexReachesTheRail() {
            const item = shell().shell;
            item.currentIndex = 4;
            compare(findChild(item, "sideRail").currentIndex, 4);
            compare(findChild(findChild(item, "navEntry4"), "navLabel").color, Theme.primaryText);
        }

        function test_screenshots_data() {
            return [
                { tag: "light", name: "shell", mode: "light", language: "en", status: 0,
                  offline: false, busy: false },
                { tag: "dark", name: "shell", mode: "dark", language: "en", status: 0,
                  offline: false, busy: false },
                { tag: "light, French, critical, busy", name: "shell-critical", mode: "light",
                  language: "fr", status: 2, offline: false, busy: true },
                { tag: "dark, French, critical, busy", name: "shell-critical", mode: "dark",
                  language: "fr", status: 2, offline: false, busy: true },
                { tag: "light, offline", name: "shell-offline", mode: "light", language: "en",
                  status: 1, offline: true, busy: false },
                { tag: "dark, French, offline", name: "shell-offline", mode: "dark", language: "fr",
                  status: 1, offline: true, busy: false }
            ];
        }

        function test_screenshots(data) {
            Theme.mode = data.mode;
            Harness.setLanguage(data.language);
            App.balance.colorStatus = data.status;
            App.network.online = !data.offline;
            App.api.inFlightCount = data.busy ? 1 : 0;
            const item = shell();
            item.shell.currentIndex = 1;
            if (data.offline)
                tryCompare(item.banner, "height", 44);
            wait(Theme.animFast * 2);
            verify(Harness.screenshot(item, data.name) !== "");
        }
    }
}
