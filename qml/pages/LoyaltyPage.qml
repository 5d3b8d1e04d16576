import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The loyalty points with their history, and the referral form naming who invited the user.
Item {
    id: page

    signal closed()

    // A point change as shown: a plus sign before a gain, a loss with its own minus sign.
    function formatPoints(points) {
        return points > 0 ? "+" + points : String(points)
    }

    objectName: "loyaltyPage"
    // The view model serves the total and the history each with a request of its own.
    Component.onCompleted: {
        App.loyalty.loadInfo()
        App.loyalty.loadLogs()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors {
            fill: parent
            margins: Theme.spacingL
        }
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true

            Button {
                objectName: "backButton"
                text: qsTr("‹ Back")
                onClicked: page.closed()
            }

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Loyalty & referral")
                color: Theme.text
                font.pixelSize: 22
                font.bold: true
                wrapMode: Text.Wrap
            }

            Item {
                Layout.preferredWidth: 80
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: pointsColumn.implicitHeight + 2 * Theme.spacingL
            radius: Theme.radius
            color: Theme.surface

            ColumnLayout {
                id: pointsColumn

                anchors {
                    fill: parent
                    margins: Theme.spacingL
                }
                spacing: Theme.spacingS

                Label {
                    text: qsTr("Points")
                    color: Theme.textDim
                    font.pixelSize: 12
                }

                Label {
                    objectName: "pointsFigure"
                    text: App.loyalty.points
                    textFormat: Text.PlainText
                    color: Theme.primaryText
                    font.pixelSize: 36
                    font.bold: true
                }

                Label {
                    objectName: "expiryLine"
                    visible: App.loyalty.expirationDate !== ""
                    text: qsTr("Expires on %1").arg(App.loyalty.expirationDate)
                    textFormat: Text.PlainText
                    color: Theme.textDim
                    font.pixelSize: 12
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radius
            color: Theme.surface

            KeyboardListView {
                id: logsList

                objectName: "logsList"
                anchors {
                    fill: parent
                    margins: Theme.spacingS
                }
                clip: true
                spacing: 2
                model: App.loyalty.logsModel

                delegate: Rectangle {
                    id: logRow

                    required property int index
                    required property string datetime
                    required property int points
                    required property string reason

                    objectName: "logRow" + index
                    width: ListView.view.width
                    height: 48
                    radius: 4
                    color: index % 2 === 1 ? Theme.divider : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: reason + ", " + page.formatPoints(points) + ", " + datetime

                    RowLayout {
                        anchors {
                            fill: parent
                            leftMargin: Theme.spacingM
                            rightMargin: Theme.spacingM
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            Label {
                                objectName: "logReason"
                                Layout.fillWidth: true
                                text: logRow.reason
                                textFormat: Text.PlainText
                                color: Theme.text
                                elide: Text.ElideRight
                            }

                            Label {
                                text: logRow.datetime
                                textFormat: Text.PlainText
                                color: Theme.textDim
                                font.pixelSize: 11
                            }
                        }

                        Label {
                            objectName: "pointsChange"
                            text: page.formatPoints(logRow.points)
                            // not an error: points lost
                            color: logRow.points >= 0 ? Theme.accentGreenText : Theme.accentRedText
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }

                    // Inside: the list clips at its edges.
                    FocusMark {
                        shown: logRow.activeFocus
                        gap: -2
                    }
                }

                Label {
                    objectName: "emptyLog"
                    anchors.centerIn: parent
                    visible: logsList.count === 0 && !App.loyalty.loading
                    text: qsTr("No loyalty activity yet")
                    color: Theme.textDim
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: referralColumn.implicitHeight + 2 * Theme.spacingL
            radius: Theme.radius
            color: Theme.surface

            ColumnLayout {
                id: referralColumn

                anchors {
                    fill: parent
                    margins: Theme.spacingL
                }
                spacing: Theme.spacingS

                Label {
                    text: qsTr("Got a referral from a friend?")
                    color: Theme.text
                    font.bold: true
                }

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Enter the email address of the person who invited you. They'll earn points when you start using the app.")
                    color: Theme.textDim
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }

                RowLayout {
                    Layout.fillWidth: true

                    TextField {
                        id: sponsorField

                        objectName: "sponsorField"
                        Layout.fillWidth: true
                        enabled: !App.loyalty.submittingReferral
                        placeholderText: qsTr("friend@example.com")
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        Keys.onReturnPressed: {
                            if (submitButton.enabled)
                                submitButton.clicked()
                        }
                    }

                    Button {
                        id: submitButton

                        objectName: "submitButton"
                        text: App.loyalty.submittingReferral ? qsTr("Submitting…") : qsTr("Submit")
                        enabled: sponsorField.text.indexOf("@") > 0 && !App.loyalty.submittingReferral
                        onClicked: App.loyalty.submitReferral(sponsorField.text)
                    }
                }

                // Said as it shows, a refusal as much as a referral taken.
                Announcement {
                    objectName: "referralResult"
                    Layout.fillWidth: true
                    text: App.loyalty.referralResult
                    color: App.loyalty.referralOk ? Theme.accentGreenText : Theme.accentRedText
                }
            }
        }
    }
}
