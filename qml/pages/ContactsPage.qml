import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// The local address book: search, vCard import, the contact form and the row action sheet.
Item {
    id: page

    property bool noticeSeen: false

    signal actionRequested(string action, string number)

    function openRowActions(index, name, phone, initials) {
        if (phone === "")
            return
        actionsPopup.contactName = name !== "" ? name : phone
        actionsPopup.contactPhone = phone
        actionsPopup.contactInitials = initials !== "" ? initials : "?"
        actionsPopup.contactIndex = index
        // A row shown while the saved contacts are still read moves once they are all in: until
        // then the sheet offers only what its number does.
        actionsPopup.canEdit = !App.contacts.loading
        actionsPopup.canDelete = !App.contacts.loading
        actionsPopup.open()
    }

    // The texts are set at each opening, so the picker speaks the language of the moment.
    function openImportPicker() {
        importPickerLoader.active = true
        const picker = importPickerLoader.item
        picker.title = qsTr("Import contacts from vCard")
        picker.nameFilters = [qsTr("vCard files (*.vcf *.vcard)"), qsTr("All files (*)")]
        picker.open()
    }

    function openForm(index) {
        formDialog.editIndex = index
        formDialog.open()
    }

    // A successful import replaces the whole address book, so one that holds contacts (or may:
    // its saved contacts are still being read) is only replaced once the user agrees.
    function importChosenFile(fileUrl) {
        if (App.contacts.total > 0 || App.contacts.loading) {
            replaceDialog.fileUrl = fileUrl
            replaceDialog.open()
        } else {
            App.contacts.importVCard(fileUrl)
        }
    }

    // The reverse-domain identifier of this build, which the permission-reset command names.
    function bundleIdentifier() {
        return Qt.application.domain.split(".").reverse().join(".") + "." + Qt.application.name
    }

    objectName: "contactsPage"

    // The window gives the page the focus when it shows; the search field takes it on.
    onActiveFocusChanged: {
        if (activeFocus)
            searchField.forceActiveFocus()
    }
    // What became of a damaged contacts file is told once: it goes when the user leaves the
    // page that showed it (or closes it).
    onVisibleChanged: {
        if (visible) {
            App.contacts.reload()
            noticeSeen = App.contacts.cacheNotice !== ""
        } else if (noticeSeen) {
            noticeSeen = false
            App.contacts.dismissCacheNotice()
        }
    }
    Component.onCompleted: {
        App.contacts.reload()
        noticeSeen = visible && App.contacts.cacheNotice !== ""
    }

    Connections {
        target: App.contacts

        function onCacheNoticeChanged() {
            page.noticeSeen = page.visible && App.contacts.cacheNotice !== ""
        }
    }

    Timer {
        id: copyTimer

        interval: 1400
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        id: column

        anchors {
            fill: parent
            margins: Theme.spacingL
        }
        spacing: Theme.spacingM

        // A row layout never shrinks a button below its label: where the title and the actions
        // do not fit side by side (the French labels in the shell's width) the actions take a
        // line of their own under the title, still at the right, and where the three do not
        // fit on that line either (a small desktop's window) Add contact goes under the other
        // two. Measured against the column, whose width does not depend on the header.
        GridLayout {
            readonly property real actionsWidth: refreshButton.implicitWidth + importButton.implicitWidth
                                                 + addButton.implicitWidth + 2 * Theme.spacingS
            readonly property bool stacked: titleRow.implicitWidth + columnSpacing
                                            + actionsWidth > column.width

            Layout.fillWidth: true
            columns: stacked ? 1 : 2
            columnSpacing: Theme.spacingS
            rowSpacing: Theme.spacingS

            RowLayout {
                id: titleRow

                Layout.fillWidth: true
                spacing: Theme.spacingS

                Label {
                    objectName: "headerTitle"
                    text: qsTr("Contacts")
                    color: Theme.text
                    font.pixelSize: Theme.fontSizeL
                    font.weight: Font.DemiBold
                }

                Label {
                    objectName: "contactsCount"
                    visible: App.contacts.count > 0
                    text: "(" + App.contacts.count + ")"
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSize
                }

                Item {
                    Layout.fillWidth: true
                }
            }

            GridLayout {
                id: actionsRow

                Layout.alignment: Qt.AlignRight
                columns: parent.actionsWidth > column.width ? 2 : 3
                columnSpacing: Theme.spacingS
                rowSpacing: Theme.spacingS

                IconToolButton {
                    id: refreshButton

                    objectName: "refreshButton"
                    iconName: "refresh"
                    text: qsTr("Refresh")
                    onClicked: App.contacts.reload()
                }

                SecondaryButton {
                    id: importButton

                    objectName: "importButton"
                    text: qsTr("Import vCard…")
                    onClicked: page.openImportPicker()
                }

                PrimaryButton {
                    id: addButton

                    objectName: "addButton"
                    Layout.columnSpan: actionsRow.columns === 2 ? 2 : 1
                    Layout.alignment: Qt.AlignRight
                    text: qsTr("Add contact")
                    onClicked: page.openForm(-1)
                }
            }
        }

        TextField {
            id: searchField

            objectName: "searchField"
            Layout.fillWidth: true
            font.pixelSize: Theme.fontSize
            // The short hint where the whole one would be cut (a small desktop's window).
            placeholderText: searchHint.advanceWidth <= width - leftPadding - rightPadding
                             ? searchHint.text : qsTr("Search")
            Accessible.name: qsTr("Search contacts")

            // The search is the model's, which forgets it with the session.
            AccountText {
                field: searchField
                value: App.contacts.filterText
                onEdited: text => App.contacts.filterText = text
            }

            TextMetrics {
                id: searchHint

                font: searchField.font
                text: qsTr("Search by name, phone or email")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: permissionColumn.implicitHeight + 2 * Theme.spacingM
            visible: App.contacts.permissionState === "notDetermined" && !App.contacts.importOnly
            radius: Theme.radius
            color: Theme.primaryMuted
            border {
                width: 1
                color: Theme.primary
            }

            ColumnLayout {
                id: permissionColumn

                anchors {
                    fill: parent
                    margins: Theme.spacingM
                }
                spacing: Theme.spacingS

                Label {
                    text: qsTr("Connect your Mac contacts")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Zentaloop can read your address book to speed up dialling. Your contacts stay on your machine.")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeS
                    wrapMode: Text.WordWrap
                }

                PrimaryButton {
                    text: App.contacts.loading ? qsTr("Requesting…") : qsTr("Allow access")
                    enabled: !App.contacts.loading
                    onClicked: App.contacts.requestPermission()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: deniedColumn.implicitHeight + 2 * Theme.spacingM
            visible: App.contacts.permissionState === "denied" && !App.contacts.importOnly
            radius: Theme.radius
            color: Qt.rgba(0.88, 0.28, 0.33, 0.10)
            border {
                width: 1
                color: Theme.accentRed
            }

            ColumnLayout {
                id: deniedColumn

                anchors {
                    fill: parent
                    margins: Theme.spacingM
                }
                spacing: Theme.spacingS

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Contacts access was denied")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                }

                Label {
                    Layout.fillWidth: true
                    text: qsTr("macOS only shows an app in System Settings → Privacy & Security → Contacts after that app has prompted you at least once. If you clicked \"Don't Allow\" before, run this command in Terminal to reset the prompt, then click \"Allow access\" again:")
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontSizeXs
                    wrapMode: Text.WordWrap
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: cmdField.implicitHeight + 2 * Theme.spacingS
                    radius: 4
                    color: Theme.background
                    border {
                        width: 1
                        color: Theme.divider
                    }

                    TextEdit {
                        id: cmdField

                        anchors {
                            fill: parent
                            margins: Theme.spacingS
                        }
                        text: "tccutil reset Contacts " + page.bundleIdentifier()
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.NoWrap
                        color: Theme.text
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.fontSizeXs
                    }
                }

                RowLayout {
                    spacing: Theme.spacingS

                    SecondaryButton {
                        text: copyTimer.running ? qsTr("Copied!") : qsTr("Copy command")
                        onClicked: {
                            cmdField.selectAll()
                            cmdField.copy()
                            cmdField.deselect()
                            copyTimer.restart()
                        }
                    }

                    PrimaryButton {
                        text: App.contacts.loading ? qsTr("Requesting…") : qsTr("Try again")
                        enabled: !App.contacts.loading
                        onClicked: App.contacts.requestPermission()
                    }
                }

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Or import a vCard with the button above as a fallback.")
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSizeXs
                    wrapMode: Text.WordWrap
                }
            }
        }

        Rectangle {
            objectName: "cacheNotice"
            Layout.fillWidth: true
            Layout.preferredHeight: noticeRow.implicitHeight + 2 * Theme.spacingS
            visible: App.contacts.cacheNotice !== ""
            radius: Theme.radius
            color: Qt.rgba(0.97, 0.68, 0.10, 0.12)
            border {
                width: 1
                color: Theme.accentOrange
            }

            RowLayout {
                id: noticeRow

                anchors {
                    fill: parent
                    margins: Theme.spacingS
                }
                spacing: Theme.spacingS

                Label {
                    objectName: "cacheNoticeText"
                    Layout.fillWidth: true
                    text: App.contacts.cacheNotice
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.fontSizeS
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }

                IconToolButton {
                    objectName: "dismissCacheNotice"
                    Layout.alignment: Qt.AlignTop
                    iconName: "x"
                    text: qsTr("Dismiss")
                    onClicked: App.contacts.dismissCacheNotice()
                }
            }
        }

        FormError {
            objectName: "errorBanner"
            // The contact form says its own refusals, where the keyboard is.
            text: formDialog.visible ? "" : App.contacts.lastError
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radiusLg
            color: Theme.surface
            border {
                width: 1
                color: Theme.divider
            }
            clip: true

            KeyboardListView {
                id: list

                objectName: "contactsList"
                filling: App.contacts.loading
                anchors {
                    fill: parent
                    margins: Theme.spacingS
                }
                clip: true
                spacing: 2
                model: App.contacts

                ScrollBar.vertical: ThemedScrollBar {}

                delegate: Rectangle {
                    id: row

                    required property int index
                    required property string name
                    required property string phone
                    required property string email
                    required property string initials

                    objectName: "contactRow" + index
                    width: ListView.view.width
                    // Taller where a long name or number takes two lines.
                    height: Math.max(56, rowContent.implicitHeight + Theme.spacingM)
                    radius: Theme.radius
                    color: hover.containsMouse ? Theme.surfaceAlt : "transparent"
                    Accessible.role: Accessible.Button
                    // The name and the number the row shows.
                    Accessible.name: name !== "" && phone !== "" ? name + ", " + phone
                                                                 : (name !== "" ? name : phone)
                    Accessible.onPressAction: page.openRowActions(index, name, phone, initials)
                    Keys.onSpacePressed: event => {
                        if (!event.isAutoRepeat)
                            page.openRowActions(index, name, phone, initials)
                    }

                    Behavior on color {
                        ColorAnimation {
                            duration: Theme.animFast
                        }
                    }

                    MouseArea {
                        id: hover

                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.openRowActions(row.index, row.name, row.phone, row.initials)
                    }

                    RowLayout {
                        id: rowContent

                        anchors {
                            fill: parent
                            leftMargin: Theme.spacingM
                            rightMargin: Theme.spacingM
                        }
                        spacing: Theme.spacingM

                        Rectangle {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            radius: 18
                            color: Theme.primaryMuted

                            Label {
                                anchors.centerIn: parent
                                text: row.initials !== "" ? row.initials : "?"
                                textFormat: Text.PlainText
                                color: Theme.primaryText
                                font.pixelSize: Theme.fontSizeS
                                font.weight: Font.DemiBold
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            Label {
                                objectName: "rowName"
                                Layout.fillWidth: true
                                text: row.name !== "" ? row.name : "?"
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                                font.weight: Font.Medium
                                wrapMode: Text.Wrap
                            }

                            Label {
                                objectName: "rowDetail"
                                Layout.fillWidth: true
                                text: row.phone !== "" ? row.phone : row.email
                                textFormat: Text.PlainText
                                color: Theme.textDim
                                font.pixelSize: Theme.fontSizeXs
                                font.family: Theme.monoFontFamily
                                wrapMode: Text.Wrap
                            }
                        }

                        AppIcon {
                            Layout.preferredWidth: size
                            Layout.preferredHeight: size
                            visible: row.phone !== ""
                            name: "chevron-right"
                            size: 8
                            color: hover.containsMouse ? Theme.primary : Theme.textDim

                            Behavior on color {
                                ColorAnimation {
                                    duration: Theme.animFast
                                }
                            }
                        }
                    }

                    // Inside: the list clips at its edges.
                    FocusMark {
                        shown: row.activeFocus
                        gap: -2
                    }
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                visible: running
                running: App.contacts.loading && list.count === 0
            }

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.spacingL
                visible: list.count === 0 && !App.contacts.loading
                spacing: Theme.spacingS

                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: size
                    Layout.preferredHeight: size
                    name: "person"
                    size: 48
                    color: Theme.textDim
                }

                Label {
                    objectName: "emptyLine"
                    Layout.fillWidth: true
                    text: App.contacts.importOnly ? qsTr("Import a vCard file to add contacts")
                                                  : qsTr("No contacts yet")
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSizeM
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    ContactActionsPopup {
        id: actionsPopup

        objectName: "actionsPopup"
        onActionRequested: (action, number) => page.actionRequested(action, number)
        onEditRequested: index => page.openForm(index)
        onDeleteRequested: (index, name) => {
            deleteDialog.targetIndex = index
            deleteDialog.targetName = name
            deleteDialog.open()
        }
    }

    ContactFormDialog {
        id: formDialog

        objectName: "formDialog"
    }

    // The desktop's own file dialog where it has one, else the window's picker.
    Loader {
        id: importPickerLoader

        active: false
        source: App.filePicker.desktopDialog ? "../components/VCardFileDialog.qml"
                                             : "../components/VCardPicker.qml"
    }

    Connections {
        target: importPickerLoader.item

        function onAccepted() {
            // Loaded by address, the picker's type is not known here.
            page.importChosenFile(importPickerLoader.item.selectedFile) // qmllint disable
        }
    }

    ConfirmDialog {
        id: deleteDialog

        property int targetIndex: -1
        property string targetName: ""
        property int removedIndex: -1

        objectName: "deleteDialog"
        title: qsTr("Delete contact?")
        question: qsTr("Remove “%1” from your local contacts? This can't be undone.").arg(targetName)
        onAccepted: {
            if (targetIndex >= 0 && App.contacts.removeContact(targetIndex))
                removedIndex = targetIndex
            targetIndex = -1
        }
        // The row that took the removed one's place has the keyboard (once the list is empty,
        // the control before it), not the row that went; the question has given the focus back
        // by then.
        onClosed: {
            if (removedIndex < 0)
                return
            if (list.count > 0)
                list.moveTo(removedIndex)
            list.forceActiveFocus(Qt.TabFocusReason)
            removedIndex = -1
        }
    }

    ConfirmDialog {
        id: replaceDialog

        property url fileUrl

        objectName: "replaceDialog"
        title: qsTr("Replace your contacts?")
        question: qsTr("The contacts of the chosen file replace every contact of your local address book, those you added by hand included. This can't be undone.")
        onAccepted: App.contacts.importVCard(fileUrl)
    }
}
