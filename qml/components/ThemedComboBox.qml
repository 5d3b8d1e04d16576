import QtQuick
import QtQuick.Controls
import Zentaloop

// A combo box whose open list follows the theme; the closed box is the style's own, coloured
// through the window palette. A page names it by what it chooses (Accessible.name); a screen
// reader hears its value as the description, and each row of the open list by its text.
ComboBox {
    id: root

    Accessible.description: displayText
    // A box with nothing to choose opens no empty list and is no Tab stop: drawn, and reported,
    // disabled.
    enabled: count > 0
    // Bound here, not left to the window's palette: inside a popup a box does not follow a
    // change of that palette on Qt 6.4.
    palette.button: Theme.surface
    palette.buttonText: Theme.text
    palette.dark: Theme.textSecondary
    palette.mid: Theme.divider
    // The style's text field inside the box would read as a second, nameless field.
    Component.onCompleted: contentItem.Accessible.ignored = true

    delegate: ItemDelegate {
        id: deleg

        required property var modelData
        required property int index

        // The textRole member of an object entry, a string entry as it is, anything else empty.
        readonly property string rowText: {
            if (root.textRole !== "" && modelData !== null && typeof modelData === "object"
                    && modelData[root.textRole] !== undefined)
                return modelData[root.textRole];
            return typeof modelData === "string" ? modelData : "";
        }

        width: ListView.view ? ListView.view.width : root.width
        height: 34
        text: rowText
        highlighted: root.highlightedIndex === index
        // The choice in force is marked for a screen reader, as its colour marks it on screen.
        Accessible.selectable: true
        Accessible.selected: root.currentIndex === index

        contentItem: Text {
            text: deleg.text
            textFormat: Text.PlainText
            color: deleg.highlighted ? Theme.textOnPrimary : Theme.text
            verticalAlignment: Text.AlignVCenter
            leftPadding: Theme.spacingM
            rightPadding: Theme.spacingM
            font.pixelSize: Theme.fontSize
        }

        background: Rectangle {
            color: deleg.highlighted ? Theme.primary : deleg.hovered ? Theme.surfaceAlt : Theme.surface

            Behavior on color {
                ColorAnimation { duration: Theme.animFast }
            }
        }
    }

    popup: Popup {
        y: root.height
        width: root.width
        implicitHeight: contentItem.implicitHeight + 2
        padding: 1

        // The open list is named by what the box chooses.
        onAboutToShow: contentItem.parent.Accessible.name = Qt.binding(() => root.Accessible.name)

        background: Rectangle {
            color: Theme.surface
            border.width: 1
            border.color: Theme.divider
            radius: Theme.radius
        }

        // Rows exist only while the list is open.
        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            // QQmlInstanceModel is missing from 6.4's type information.
            model: root.popup.visible ? root.delegateModel : null // qmllint disable type
            currentIndex: root.highlightedIndex
            Accessible.role: Accessible.List
            Accessible.name: root.Accessible.name

            ScrollIndicator.vertical: ScrollIndicator {}
        }
    }
}
