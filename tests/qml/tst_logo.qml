// harness: real-app
import QtQuick
import QtTest
import Zentaloop

// Every place that shows the logo decodes a file of the size it draws it at, and a file of
// twice that size is there for a high-density screen: the window never decodes the large
// artwork at start-up.
Item {
    id: stage

    width: 720
    height: 720

    Component {
        id: railComponent

        SideRail {
            height: 720
        }
    }

    Component {
        id: loginComponent

        LoginPage {
            anchors.fill: parent
        }
    }

    Component {
        id: registerComponent

        RegisterPage {
            anchors.fill: parent
        }
    }

    Component {
        id: onboardingComponent

        OnboardingPage {
            anchors.fill: parent
        }
    }

    Component {
        id: settingsComponent

        SettingsPage {
            anchors.fill: parent
        }
    }

    Component {
        id: imageComponent

        Image {}
    }

    TestCase {
        function logoIn(item) {
            if (item instanceof Image && String(item.source).indexOf("zentaloop-logo") >= 0)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = logoIn(item.children[i]);
                if (found)
                    return found;
            }
            return null;
        }

        name: "Logo"
        when: windowShown

        function test_logoFilesOfTheDrawnSize_data() {
            return [
                { tag: "side rail", component: railComponent, drawn: 32 },
                { tag: "sign-in page", component: loginComponent, drawn: 96 },
                { tag: "sign-up page", component: registerComponent, drawn: 64 },
                { tag: "introduction", component: onboardingComponent, drawn: 28 },
                { tag: "settings page", component: settingsComponent, drawn: 48 }
            ];
        }

        function test_logoFilesOfTheDrawnSize(data) {
            const page = createTemporaryObject(data.component, stage);
            const logo = logoIn(page);
            verify(logo, "the logo is shown");
            compare(logo.status, Image.Ready);
            compare(logo.width, data.drawn);
            compare(logo.height, data.drawn);
            // The decoded image: its natural size, with no size asked for.
            compare(logo.implicitWidth, data.drawn);
            compare(logo.implicitHeight, data.drawn);

            const twice = createTemporaryObject(imageComponent, stage, {
                source: Qt.resolvedUrl(String(logo.source).replace(/\.png$/, "@2x.png"), logo) });
            compare(twice.status, Image.Ready, "the @2x file is there");
            compare(twice.sourceSize.width, 2 * data.drawn);
            compare(twice.sourceSize.height, 2 * data.drawn);
            // Qt reads the name as a high-density picture of the same size on screen.
            compare(twice.implicitWidth, data.drawn);
        }
    }
}
