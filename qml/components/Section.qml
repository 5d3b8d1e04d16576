import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// A titled card; whatever is declared inside it flows into its body column. A screen reader
// meets it as a group named by its title, also when a step gives it the keyboard.
Rectangle {
    id: root

    property string title: ""
    property string subtitle: ""
    default property alias _bodyData: body.data

    implicitHeight: outer.implicitHeight + 2 * Theme.spacingL
    color: Theme.surface
    radius: Theme.radiusLg
    border.width: 1
    border.color: Theme.divider
    Accessible.role: Accessible.Grouping
    Accessible.name: title
    Layout.fillWidth: true

    ColumnLayout {
        id: outer

        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            margins: Theme.spacingL
        }
        spacing: Theme.spacingS

        Label {
            objectName: "sectionTitle"
            visible: root.title !== ""
            text: root.title
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.fontSizeM
            font.weight: Font.DemiBold
            // A long (translated) title takes a second line on a narrow page.
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        Label {
            objectName: "sectionSubtitle"
            visible: root.subtitle !== ""
            text: root.subtitle
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: Theme.fontSizeS
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        ColumnLayout {
            id: body

            spacing: Theme.spacingS
            Layout.fillWidth: true
        }
    }
}
