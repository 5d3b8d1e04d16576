import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

Rectangle {
    id: page

    readonly property var slides: [
        {
            icon: "phone-fill",
            accent: Theme.primary,
            title: qsTr("Welcome to Zentaloop"),
            body: qsTr("Crystal-clear international calls and messaging from your desktop — at the lowest rates worldwide.")
        },
        {
            icon: "globe",
            accent: Theme.accentGreen,
            title: qsTr("Call anywhere"),
            body: qsTr("Dial any number in 200+ countries. No hidden fees, no contracts — just per-minute pricing you can see before you call.")
        },
        {
            icon: "gift",
            accent: Theme.accentOrange,
            title: qsTr("Send mobile recharge & data"),
            body: qsTr("Top up any prepaid phone abroad, or send mobile data when your loved ones need it most. Instant delivery to most operators.")
        },
        {
            icon: "check",
            accent: Theme.primary,
            title: qsTr("Ready to go"),
            body: qsTr("Sign in with your Zentaloop account to start calling, messaging and topping up phones around the world.")
        }
    ]

    signal completed()

    objectName: "onboardingPage"
    color: Theme.background
    focus: true

    // Each showing starts on the first slide and owns the keyboard, so Escape works at once
    // and no key reaches the pages beneath. The keyboard rests on the slides' main action, so a
    // screen reader has a control to announce: the page's keys reach it from there.
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === page)
            nextBtn.forceActiveFocus()
    }
    onVisibleChanged: {
        if (visible)
            forceActiveFocus()
        else
            swipe.currentIndex = 0
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        completed()
    }
    // The arrow keys page through the slides from wherever the focus is on the page.
    Keys.onLeftPressed: swipe.currentIndex = Math.max(0, swipe.currentIndex - 1)
    Keys.onRightPressed: swipe.currentIndex = Math.min(slides.length - 1, swipe.currentIndex + 1)
    Component.onCompleted: forceActiveFocus()

    // Nothing of the pointer's reaches the pages beneath the introduction.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true

        onWheel: (wheel) => wheel.accepted = true
    }

    ColumnLayout {
        anchors {
            fill: parent
            margins: Theme.spacingL
        }
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true

            Image {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                source: "../images/zentaloop-logo-28.png"
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
            Label {
                text: "Zentaloop"
                color: Theme.text
                font.pixelSize: Theme.fontSize
                font.weight: Font.DemiBold
            }
            Item { Layout.fillWidth: true }
            FlatButton {
                id: skipBtn

                objectName: "skipBtn"
                text: qsTr("Skip")
                visible: swipe.currentIndex < page.slides.length - 1

                onClicked: page.completed()
            }
        }

        SwipeView {
            id: swipe

            objectName: "swipe"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // No stop of its own in the Tab chain, where it would show nothing: the arrow keys
            // page through the slides from anywhere on the page.
            activeFocusOnTab: false

            Repeater {
                model: page.slides

                ColumnLayout {
                    required property var modelData
                    required property int index

                    spacing: Theme.spacingL

                    Item { Layout.fillHeight: true }
                    Rectangle {
                        // Smaller on a small desktop's window, where the slide's text needs the room.
                        readonly property int diameter: page.height < 560 ? 88 : 140

                        objectName: "disc" + (index + 1)
                        Layout.preferredWidth: diameter
                        Layout.preferredHeight: diameter
                        Layout.alignment: Qt.AlignHCenter
                        radius: diameter / 2
                        color: Qt.rgba(modelData.accent.r, modelData.accent.g, modelData.accent.b, 0.12)

                        AppIcon {
                            objectName: "slideIcon"
                            anchors.centerIn: parent
                            name: modelData.icon
                            color: modelData.accent
                            size: parent.diameter * 0.46
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacingL
                        Layout.rightMargin: Theme.spacingL
                        text: modelData.title
                        color: Theme.text
                        font.pixelSize: Theme.fontSizeXl
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacingXl
                        Layout.rightMargin: Theme.spacingXl
                        text: modelData.body
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontSizeM
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.spacingS
            Accessible.role: Accessible.PageTabList
            Accessible.name: qsTr("Introduction pages")

            Repeater {
                model: page.slides.length

                Rectangle {
                    id: dot

                    required property int index
                    readonly property bool current: index === swipe.currentIndex

                    objectName: "dot" + (index + 1)
                    width: current ? 22 : 8
                    height: 8
                    radius: 4
                    color: current ? Theme.primary : Theme.divider
                    Accessible.role: Accessible.PageTab
                    Accessible.name: (index + 1) + " / " + page.slides.length
                    Accessible.selectable: true
                    Accessible.selected: current
                    Accessible.onPressAction: swipe.currentIndex = index

                    Behavior on width { NumberAnimation { duration: Theme.animFast; easing.type: Easing.OutQuad } }
                    Behavior on color { ColorAnimation { duration: Theme.animFast } }

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor

                        onClicked: swipe.currentIndex = dot.index
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            FlatButton {
                id: backBtn

                objectName: "backBtn"
                text: qsTr("Back")
                visible: swipe.currentIndex > 0

                onClicked: swipe.currentIndex = Math.max(0, swipe.currentIndex - 1)
            }
            Item { Layout.fillWidth: true }
            PrimaryButton {
                id: nextBtn

                readonly property bool isLast: swipe.currentIndex >= page.slides.length - 1

                objectName: "nextBtn"
                text: isLast ? qsTr("Get started") : qsTr("Next")

                onClicked: {
                    if (isLast)
                        page.completed()
                    else
                        swipe.currentIndex = swipe.currentIndex + 1
                }
            }
        }

        Item { Layout.preferredHeight: Theme.spacingS }
    }

    component FlatButton: Button {
        id: flat

        flat: true
        hoverEnabled: true
        font.pixelSize: Theme.fontSize
        font.weight: Font.Medium

        background: Item {}
        contentItem: Label {
            text: flat.text
            font: flat.font
            color: flat.hovered ? Theme.text : Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        FocusMark {
            shown: flat.visualFocus
        }
    }
}
