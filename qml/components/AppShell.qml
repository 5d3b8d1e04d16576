import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The frame of the signed-in window: rail, top bar, activity line and the content area that
// holds whatever is declared inside the shell. Every user action leaves it as a signal.
Item {
    id: root

    property int currentIndex: 0
    default property alias content: contentArea.children

    signal navigate(int index)
    signal buyCreditRequested()
    signal signOutRequested()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SideRail {
            id: sideRail

            objectName: "sideRail"
            currentIndex: root.currentIndex
            Layout.fillHeight: true

            onNavigate: index => root.navigate(index)
            onSignOutRequested: root.signOutRequested()
        }

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            TopBar {
                objectName: "topBar"
                Layout.fillWidth: true

                onBuyCreditRequested: root.buyCreditRequested()
            }

            // Shown while any request to the service is in flight.
            ProgressBar {
                objectName: "activityLine"
                visible: App.api.busy
                implicitHeight: 2
                indeterminate: true
                // The style draws its track 6 px high around the bar's middle; only the bar's own
                // 2 px may show, or the track covers the top bar's divider and the content.
                clip: true
                Layout.fillWidth: true
            }

            Item {
                id: contentArea

                objectName: "contentArea"
                clip: true
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
