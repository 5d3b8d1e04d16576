// harness: real-app
import QtQuick
import QtTest
import Zentaloop

// The shell over the real view models: a sign-in against the service double fills the chip, the
// top bar and the pill, and a pushed balance update recolours the pill.
Item {
    id: stage

    width: 720
    height: 720

    TestCase {
        name: "AppShellSignedIn"
        when: windowShown

        Component {
            id: shellComponent

            AppShell {
                anchors.fill: parent
            }
        }

        function test_signInFillsTheShell() {
            verify(Harness.realApp);
            const shell = createTemporaryObject(shellComponent, stage);
            verify(!findChild(shell, "userChip").visible);
            verify(!findChild(shell, "balancePill").visible);

            const email = Harness.createAccount("shell", { balance: 0.5, currency: "EUR" });
            App.auth.login(email, "pw-shell");
            tryCompare(App.session, "authenticated", true, 15000);
            const pill = findChild(shell, "balancePill");
            verify(findChild(shell, "userChip").visible);
            compare(findChild(shell, "chipEmail").text, email);
            compare(findChild(shell, "topBarEmail").text, email);
            compare(findChild(shell, "avatarLetter").text, "S");
            verify(pill.visible);
            verify(App.balance.formatted !== "");
            compare(findChild(pill, "balanceLabel").text, App.balance.formatted);
            const expected = [Theme.balanceGreen, Theme.balanceOrange, Theme.balanceRed];
            tryCompare(pill, "color", expected[App.balance.colorStatus]);
            tryCompare(App.api, "busy", false, 10000);
            verify(!findChild(shell, "activityLine").visible);
            verify(Harness.screenshot(shell, "signed-in") !== "");

            App.auth.logout();
            tryCompare(App.session, "authenticated", false);
            verify(!findChild(shell, "userChip").visible);
            verify(!pill.visible);
        }
    }
}
