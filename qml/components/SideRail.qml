import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The navigation rail of the signed-in window. It never selects an entry itself: a click only
// asks for the tab, and the entry is marked once the tab's owner passes the index back.
Rectangle {
    id: root

    property int currentIndex: 0
    readonly property var primaryItems: [
        { index: 0, icon: "phone-fill", label: qsTr("Call") },
        { index: 1, icon: "clock-fill", label: qsTr("History") },
        { index: 2, icon: "chat-fill", label: qsTr("SMS") },
        { index: 3, icon: "mobile-send", label: qsTr("Mobile Recharge") },
        { index: 4, icon: "person", label: qsTr("Contacts") }
    ]
    readonly property int settingsIndex: 5

    signal navigate(int index)
    signal signOutRequested()

    // The entry of a tab index: the five upper ones, then Settings.
    function entryAt(index) {
        return index === settingsIndex ? settingsEntry.item : primaryEntries.itemAt(index)
    }

    // The rail is one stop in the Tab chain, the entry of the current tab; Up and Down move the
    // keyboard focus along the entries, round from the last to the first.
    function focusNeighbour(index, step) {
        const count = settingsIndex + 1
        entryAt((index + step + count) % count).forceActiveFocus(Qt.TabFocusReason)
    }

    implicitWidth: Theme.sidebarWidth
    width: Theme.sidebarWidth
    color: Theme.surface

    Rectangle {
        anchors {
            top: parent.top
            bottom: parent.bottom
            right: parent.right
        }
        width: 1
        color: Theme.divider
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.topBarHeight

            Rectangle {
                anchors {
                    left: parent.left
                    right: parent.right
                    bottom: parent.bottom
                }
                height: 1
                color: Theme.divider
            }

            RowLayout {
                anchors {
                    left: parent.left
                    right: parent.right
                    leftMargin: Theme.spacingM
                    rightMargin: Theme.spacingM
                    verticalCenter: parent.verticalCenter
                }
                spacing: Theme.spacingS

                Image {
                    source: "../images/zentaloop-logo-32.png"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                }

                Label {
                    text: "Zentaloop"
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }

        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: Theme.spacingM
            Layout.bottomMargin: Theme.spacingS
            Layout.leftMargin: Theme.spacingS
            Layout.rightMargin: Theme.spacingS

            Repeater {
                id: primaryEntries

                model: root.primaryItems
                delegate: navDelegate
            }

            Item {
                Layout.fillHeight: true
            }

            // The entry reads modelData from the loader as it reads a repeater row.
            Loader {
                id: settingsEntry

                readonly property var modelData: ({
                    index: root.settingsIndex,
                    icon: "settings-fill",
                    label: qsTr("Settings")
                })

                objectName: "settingsEntry"
                sourceComponent: navDelegate
                Layout.fillWidth: true
            }

            Rectangle {
                id: chip

                objectName: "userChip"
                visible: App.session.authenticated
                radius: 8
                color: chipHover.hovered ? Theme.surfaceAlt : "transparent"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.topMargin: 4

                Behavior on color {
                    ColorAnimation { duration: Theme.animFast }
                }

                HoverHandler {
                    id: chipHover
                }

                MouseArea {
                    id: chipArea

                    objectName: "chipArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    ToolTip.visible: containsMouse && emailLbl.truncated
                    ToolTip.text: App.session.email
                    ToolTip.delay: 500
                }

                RowLayout {
                    anchors {
                        fill: parent
                        leftMargin: Theme.spacingS
                        rightMargin: Theme.spacingS
                    }
                    spacing: 8

                    Rectangle {
                        radius: 15
                        color: Theme.primaryMuted
                        Layout.preferredWidth: 30
                        Layout.preferredHeight: 30

                        Label {
                            objectName: "avatarLetter"
                            anchors.centerIn: parent
                            text: App.session.email !== "" ? App.session.email.charAt(0).toUpperCase()
                                                           : "?"
                            textFormat: Text.PlainText
                            color: Theme.primaryText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }

                    Label {
                        id: emailLbl

                        objectName: "chipEmail"
                        text: App.session.email
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: Theme.fontSizeS
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    ToolButton {
                        id: signOut

                        objectName: "signOutButton"
                        Accessible.name: qsTr("Sign out")
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Sign out")
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28

                        background: Rectangle {
                            radius: 6
                            color: signOut.hovered ? Qt.rgba(0.94, 0.27, 0.27, 0.12) : "transparent"
                        }

                        contentItem: Item {
                            AppIcon {
                                anchors.centerIn: parent
                                name: "logout"
                                color: Theme.accentRed
                                size: 14
                            }
                        }

                        onClicked: root.signOutRequested()

                        FocusMark {
                            shown: signOut.visualFocus
                            controlRadius: 6
                        }
                    }
                }
            }
        }
    }

    Component {
        id: navDelegate

        ItemDelegate {
            id: navItem

            readonly property bool selected: modelData.index === root.currentIndex
            // Only the colour marks the selected entry: no fill, no change of weight.
            readonly property color entryColor: selected ? Theme.primaryText
                                                         : hovered ? Theme.text : Theme.textSecondary

            objectName: "navEntry" + modelData.index
            implicitHeight: 40
            hoverEnabled: true
            highlighted: false
            // Delegates take no focus by default: the current tab's entry is the rail's Tab
            // stop, the others are reached with the arrows (or a click).
            focusPolicy: selected ? Qt.StrongFocus : Qt.ClickFocus
            Accessible.role: Accessible.PageTab
            Accessible.name: modelData.label
            Accessible.selectable: true
            Accessible.selected: selected
            Layout.fillWidth: true
            Layout.preferredHeight: 40

            background: Item {}

            contentItem: RowLayout {
                spacing: Theme.spacingS

                Item {
                    Layout.preferredWidth: Theme.spacingXs
                }

                AppIcon {
                    objectName: "navIcon"
                    name: modelData.icon
                    size: 8
                    color: navItem.entryColor
                    // Drawn at its size: left to the layout, the icon would ask for four times
                    // as much and leave a long label no room.
                    Layout.preferredWidth: size
                    Layout.preferredHeight: size
                }

                Label {
                    objectName: "navLabel"
                    text: modelData.label
                    color: navItem.entryColor
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.Normal
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }

            onClicked: root.navigate(modelData.index)
            Keys.onUpPressed: root.focusNeighbour(modelData.index, -1)
            Keys.onDownPressed: root.focusNeighbour(modelData.index, 1)

            FocusMark {
                shown: navItem.visualFocus
            }
        }
    }
}
