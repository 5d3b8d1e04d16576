import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// Adds a contact to the local address book or edits one; the contacts model checks and stores it.
Dialog {
    id: dialog

    property int editIndex: -1
    readonly property bool editing: editIndex >= 0
    // Whether the last Add or Save was refused: its reason is said in the form, in the
    // language of the moment, and goes with the form.
    property bool refused: false

    // The numbers as typed, blank fields left out.
    function typedPhones() {
        const phones = []
        for (let i = 0; i < phonesModel.count; ++i) {
            const value = phonesModel.get(i).value
            if (value.trim() !== "")
                phones.push(value.trim())
        }
        return phones
    }

    function loadFields() {
        refused = false
        phonesModel.clear()
        const contact = editing ? App.contacts.contactAt(editIndex) : ({})
        nameField.text = contact.name ?? ""
        emailField.text = contact.email ?? ""
        const phones = contact.phones ?? []
        for (let i = 0; i < phones.length; ++i)
            phonesModel.append({ value: phones[i] })
        if (phonesModel.count === 0)
            phonesModel.append({ value: "" })
        nameField.forceActiveFocus()
    }

    function confirm() {
        // Each refusal is said afresh, even the same one again.
        refused = false
        const phones = typedPhones()
        const saved = editing
            ? App.contacts.updateContact(editIndex, nameField.text, phones, emailField.text)
            : App.contacts.addContact(nameField.text, phones, emailField.text)
        if (saved) {
            accept()
            return
        }
        refused = true
        // What a refused contact lacks or repeats is its first number (the one the book keys
        // it by): that field takes the keyboard, its text selected for retyping.
        const field = firstNumberField()
        field.selectAll()
        field.forceActiveFocus(Qt.TabFocusReason)
    }

    // The first number field with a number typed in, or the first of all when none has one.
    function firstNumberField() {
        for (let i = 0; i < phonesModel.count; ++i) {
            if (phonesModel.get(i).value.trim() !== "")
                return phoneRows.itemAt(i).field
        }
        return phoneRows.itemAt(0).field
    }

    width: 380
    // However many numbers there are, the dialog fits its parent: the number rows scroll.
    height: parent ? Math.min(implicitHeight, parent.height - 2 * Theme.spacingL) : implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    // Centred on its page, but never past the window's edges (a small desktop's window, where
    // the page is narrower than the popup).
    margins: Theme.spacingS
    padding: Theme.spacingL
    // The name a screen reader gives the dialog, shown as its header.
    title: editing ? qsTr("Edit contact") : qsTr("New contact")
    modal: true
    focus: true
    onAboutToShow: loadFields()
    onClosed: {
        editIndex = -1
        if (refused)
            App.contacts.dismissError()
        refused = false
    }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusLg
        border {
            width: 1
            color: Theme.divider
        }
    }

    header: Label {
        objectName: "formTitle"
        topPadding: Theme.spacingL
        leftPadding: Theme.spacingL
        rightPadding: Theme.spacingL
        text: dialog.title
        color: Theme.text
        font.pixelSize: Theme.fontSizeL
        font.weight: Font.DemiBold
    }

    footer: Item {
        implicitHeight: footerRow.implicitHeight + Theme.spacingL

        RowLayout {
            id: footerRow

            anchors {
                left: parent.left
                right: parent.right
                top: parent.top
                leftMargin: Theme.spacingL
                rightMargin: Theme.spacingL
            }
            spacing: Theme.spacingS

            Item {
                Layout.fillWidth: true
            }

            SecondaryButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: dialog.reject()
            }

            PrimaryButton {
                objectName: "confirmButton"
                text: dialog.editing ? qsTr("Save") : qsTr("Add")
                onClicked: dialog.confirm()
            }
        }
    }

    ClosesAtSignOut {
        dialog: dialog
    }

    ListModel {
        id: phonesModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingM

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                text: qsTr("Name")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeXs
            }

            TextField {
                id: nameField

                objectName: "nameField"
                Layout.fillWidth: true
                font.pixelSize: Theme.fontSize
                placeholderText: qsTr("Full name")
                Accessible.name: qsTr("Name")
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4

            Label {
                objectName: "phoneNumbersCaption"
                text: qsTr("Phone number(s)")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeXs
            }

            FocusInView {
                flickable: phoneScroll.contentItem as Flickable
            }

            // Takes what the other fields leave of the dialog's height and scrolls beyond it.
            ScrollView {
                id: phoneScroll

                // A row just added is brought into view once the rows are laid out again.
                property bool showNewRow: false

                objectName: "phoneScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: phoneRowsColumn.implicitHeight
                Layout.minimumHeight: Math.min(phoneRowsColumn.implicitHeight, 40)
                // Room for the scroll bar beside the rows while they scroll, not over them.
                rightPadding: contentHeight > height ? ScrollBar.vertical.width : 0
                contentWidth: availableWidth
                clip: true
                ScrollBar.vertical.policy: contentHeight > height ? ScrollBar.AlwaysOn
                                                                 : ScrollBar.AsNeeded

                onContentHeightChanged: {
                    if (!showNewRow)
                        return
                    showNewRow = false
                    contentItem.contentY = Math.max(0, contentHeight - height)
                }

                ColumnLayout {
                    id: phoneRowsColumn

                    width: phoneScroll.availableWidth
                    spacing: 4

                    Repeater {
                        id: phoneRows

                        model: phonesModel

                        delegate: RowLayout {
                            id: phoneRow

                            required property int index
                            required property string value
                            readonly property alias field: phoneField

                            Layout.fillWidth: true
                            spacing: Theme.spacingS

                            TextField {
                                id: phoneField

                                objectName: "phoneField" + phoneRow.index
                                Layout.fillWidth: true
                                font.pixelSize: Theme.fontSize
                                placeholderText: phoneRow.index === 0 ? qsTr("+33 6 12 34 56 78")
                                                                      : qsTr("Additional number")
                                Accessible.name: qsTr("Phone number %1").arg(phoneRow.index + 1)
                                inputMethodHints: Qt.ImhDialableCharactersOnly
                                text: phoneRow.value
                                onTextChanged: {
                                    if (text !== phoneRow.value)
                                        phonesModel.setProperty(phoneRow.index, "value", text)
                                }
                            }

                            ToolButton {
                                id: removeButton

                                objectName: "removePhone" + phoneRow.index
                                Layout.preferredWidth: 30
                                Layout.preferredHeight: 30
                                visible: phonesModel.count > 1
                                hoverEnabled: true
                                // Which number goes, named as its field is.
                                Accessible.name: qsTr("Remove phone number %1").arg(phoneRow.index + 1)
                                ToolTip.visible: hovered
                                ToolTip.text: Accessible.name
                                onClicked: phonesModel.remove(phoneRow.index)

                                background: Rectangle {
                                    radius: Theme.radius
                                    color: removeButton.hovered ? Theme.surfaceAlt : "transparent"
                                }
                                contentItem: Item {
                                    AppIcon {
                                        anchors.centerIn: parent
                                        name: "x"
                                        size: 14
                                        color: Theme.textSecondary
                                    }
                                }

                                FocusMark {
                                    shown: removeButton.visualFocus
                                }
                            }
                        }
                    }
                }
            }

            Button {
                id: addPhoneButton

                objectName: "addPhoneButton"
                Layout.alignment: Qt.AlignLeft
                flat: true
                text: qsTr("+ Add another number")
                // The new number's field takes the keyboard, as it came.
                onClicked: {
                    phoneScroll.showNewRow = true
                    phonesModel.append({ value: "" })
                    // The repeater gives its rows as plain items.
                    phoneRows.itemAt(phonesModel.count - 1).field // qmllint disable
                        .forceActiveFocus(addPhoneButton.focusReason)
                }

                background: Item {}
                contentItem: Label {
                    text: addPhoneButton.text
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontSizeS
                    font.weight: Font.Medium
                }

                FocusMark {
                    shown: addPhoneButton.visualFocus
                    controlRadius: 4
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                text: qsTr("Email (optional)")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeXs
            }

            TextField {
                id: emailField

                objectName: "emailField"
                Layout.fillWidth: true
                font.pixelSize: Theme.fontSize
                inputMethodHints: Qt.ImhEmailCharactersOnly
                placeholderText: qsTr("name@example.com")
                Accessible.name: qsTr("Email")
                // The form's last field: Return (the keypad's Enter too) submits it.
                Keys.onReturnPressed: dialog.confirm()
                Keys.onEnterPressed: dialog.confirm()
            }
        }

        FormError {
            id: errorLabel

            objectName: "errorLabel"
            text: dialog.refused ? (App.contacts.lastError !== "" ? App.contacts.lastError
                                                                  : qsTr("Couldn't save this contact."))
                                 : ""
            pixelSize: Theme.fontSizeXs
        }
    }
}
