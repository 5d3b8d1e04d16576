import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Zentaloop

// The window's own picker for one existing file, for a desktop that gives Qt no file dialog of
// its own: a modal dialog in the theme's colours listing the folders and the files the chosen
// filter lets through. Up and Down move along the rows, Return opens a folder or chooses a
// file, Backspace or Alt+Up goes to the parent folder, Escape cancels. Its title and filters
// come from the page that opens it; the folder it was left in is where it opens next time.
Dialog {
    id: picker

    // Each filter as shown, its patterns in brackets at its end: "vCard files (*.vcf *.vcard)".
    property var nameFilters: []
    property url selectedFile
    property url currentFolder: App.filePicker.startFolder
    // Reckoned from the folder's address: the model tells a change of its own parent folder
    // only once the new folder is read, and not always then.
    readonly property url parentFolder: {
        const path = String(currentFolder).replace(/\/+$/, "")
        const cut = path.lastIndexOf("/")
        if (cut < "file://".length)
            return ""
        return cut === "file://".length ? "file:///" : path.substring(0, cut)
    }
    readonly property bool hasParentFolder: String(parentFolder) !== ""
    // The rows are being read, after a change of folder or filter.
    readonly property bool loading: _reading
    // The folder just left for its parent: its row is the current one once the parent is read.
    property url _cameFrom
    property bool _reading: true

    // The patterns a filter's brackets hold; a filter without any lets everything through.
    function patterns(filter) {
        const match = /\(([^()]*)\)\s*$/.exec(filter ?? "")
        return match && match[1].trim() !== "" ? match[1].trim().split(/\s+/) : ["*"]
    }

    // The model tells no change of its filters: a read is asked for here.
    function filterBy(filter) {
        const chosen = patterns(filter)
        if (String(chosen) === String(folders.nameFilters))
            return
        _reading = true
        folders.nameFilters = chosen
    }

    function _rowsOfCurrentFolder() {
        if (folders.count === 0)
            return true
        const first = String(folders.get(0, "fileUrl"))
        return first.substring(0, first.lastIndexOf("/")) === String(currentFolder).replace(/\/$/, "")
    }

    function localPath(folder) {
        return decodeURIComponent(folder.toString().replace(/^file:\/\//, ""))
    }

    function goUp() {
        if (!hasParentFolder)
            return
        _cameFrom = currentFolder
        currentFolder = parentFolder
    }

    // A folder's row opens it; a file's row chooses the file.
    function activate(index) {
        if (index < 0 || index >= folders.count)
            return
        if (folders.isFolder(index)) {
            _cameFrom = ""
            currentFolder = folders.get(index, "fileUrl")
        } else {
            selectedFile = folders.get(index, "fileUrl")
            accept()
        }
    }

    objectName: "importPicker"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(480, parent.width - 2 * Theme.spacingS) : 480
    height: parent ? Math.min(560, parent.height - 2 * Theme.spacingS) : 560
    padding: Theme.spacingM
    topPadding: Theme.spacingS
    modal: true
    // A press beside the picker does not throw away the folder the user went to.
    closePolicy: Popup.CloseOnEscape
    focus: true
    onCurrentFolderChanged: _reading = true
    onOpened: list.forceActiveFocus(Qt.TabFocusReason)

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusLg
        border {
            width: 1
            color: Theme.divider
        }
    }

    header: Label {
        topPadding: Theme.spacingM
        leftPadding: Theme.spacingM
        rightPadding: Theme.spacingM
        text: picker.title
        color: Theme.text
        font.pixelSize: Theme.fontSizeM
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + Theme.spacingM

        RowLayout {
            id: buttons

            anchors {
                left: parent.left
                right: parent.right
                top: parent.top
                leftMargin: Theme.spacingM
                rightMargin: Theme.spacingM
            }
            spacing: Theme.spacingS

            Item {
                Layout.fillWidth: true
            }

            SecondaryButton {
                objectName: "pickerCancel"
                text: qsTr("Cancel")
                onClicked: picker.reject()
            }

            PrimaryButton {
                objectName: "pickerOpen"
                text: qsTr("Open")
                enabled: list.currentIndex >= 0 && list.count > 0
                onClicked: picker.activate(list.currentIndex)
            }
        }
    }

    ClosesAtSignOut {
        dialog: picker
    }

    FolderListModel {
        id: folders

        folder: picker.currentFolder
        caseSensitive: false
        showDirsFirst: true
        showDotAndDotDot: false
        sortCaseSensitive: false
        // The model tells its status asynchronously: the end of a read asked for before the
        // last change may come after it, with the rows of the folder left. Null: a folder that
        // is not there has nothing to read.
        onStatusChanged: {
            if (status === FolderListModel.Loading || !picker._reading
                    || status === FolderListModel.Ready && !picker._rowsOfCurrentFolder())
                return
            picker._reading = false
            const back = picker._cameFrom.toString() !== "" ? indexOf(picker._cameFrom) : -1
            list.moveTo(Math.max(0, back))
            picker._cameFrom = ""
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingS
        // Anywhere in the picker, as in a desktop's file dialog.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Backspace) {
                picker.goUp()
                event.accepted = true
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS

            IconToolButton {
                objectName: "pickerUp"
                iconName: "arrow-up"
                text: qsTr("Parent folder")
                enabled: picker.hasParentFolder
                onClicked: picker.goUp()
            }

            Label {
                objectName: "pickerPath"
                Layout.fillWidth: true
                leftPadding: Theme.spacingS
                rightPadding: Theme.spacingS
                topPadding: 6
                bottomPadding: 6
                text: picker.localPath(picker.currentFolder)
                textFormat: Text.PlainText
                // The end of a long path is the part that tells folders apart.
                elide: Text.ElideLeft
                color: Theme.text
                font.pixelSize: Theme.fontSizeS
                Accessible.name: qsTr("Current folder: %1").arg(text)

                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.surfaceAlt
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radius
            color: Theme.surface
            border {
                width: 1
                color: Theme.divider
            }
            clip: true

            KeyboardListView {
                id: list

                objectName: "pickerList"
                filling: picker.loading
                anchors {
                    fill: parent
                    margins: 4
                }
                clip: true
                model: folders
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Folders and files")
                Keys.onUpPressed: event => {
                    if (event.modifiers & Qt.AltModifier)
                        picker.goUp()
                    else
                        event.accepted = false
                }

                ScrollBar.vertical: ThemedScrollBar {}

                delegate: Rectangle {
                    id: row

                    required property int index
                    required property string fileName
                    required property url fileUrl
                    required property bool fileIsDir
                    required property real fileSize
                    required property date fileModified
                    readonly property bool current: ListView.isCurrentItem
                    // Size, then date; a translated text, so a change of language writes both
                    // anew in the new language's forms.
                    readonly property string details: qsTr("%1, %2")
                        .arg(Qt.locale().formattedDataSize(fileSize))
                        .arg(fileModified.toLocaleString(Qt.locale(), Locale.ShortFormat))

                    objectName: "pickerRow" + index
                    width: ListView.view.width
                    height: Math.max(44, rowContent.implicitHeight + Theme.spacingS)
                    radius: Theme.radius
                    color: current || hover.containsMouse ? Theme.surfaceAlt : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: fileIsDir ? qsTr("folder %1").arg(fileName)
                                               : qsTr("file %1").arg(fileName + ", " + details)
                    Accessible.selectable: true
                    Accessible.selected: current
                    Accessible.onPressAction: picker.activate(index)
                    Keys.onReturnPressed: event => {
                        if (!event.isAutoRepeat)
                            picker.activate(index)
                    }
                    Keys.onEnterPressed: event => {
                        if (!event.isAutoRepeat)
                            picker.activate(index)
                    }

                    MouseArea {
                        id: hover

                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            list.currentIndex = row.index
                            list.forceActiveFocus(Qt.MouseFocusReason)
                        }
                        onDoubleClicked: picker.activate(row.index)
                    }

                    // The current row, marked beyond its colour.
                    Rectangle {
                        anchors {
                            left: parent.left
                            top: parent.top
                            bottom: parent.bottom
                            margins: 6
                        }
                        width: 3
                        radius: 1
                        visible: row.current
                        color: Theme.primary
                    }

                    RowLayout {
                        id: rowContent

                        anchors {
                            fill: parent
                            leftMargin: Theme.spacingM
                            rightMargin: Theme.spacingS
                        }
                        spacing: Theme.spacingS

                        AppIcon {
                            Layout.alignment: Qt.AlignVCenter
                            Layout.preferredWidth: size
                            Layout.preferredHeight: size
                            name: row.fileIsDir ? "folder" : "file"
                            size: 18
                            color: row.fileIsDir ? Theme.primary : Theme.textSecondary
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            Label {
                                Layout.fillWidth: true
                                text: row.fileName
                                textFormat: Text.PlainText
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            }

                            Label {
                                Layout.fillWidth: true
                                visible: !row.fileIsDir
                                text: row.details
                                color: Theme.textDim
                                font.pixelSize: Theme.fontSizeXs
                                wrapMode: Text.WordWrap
                            }
                        }
                    }

                    FocusMark {
                        shown: row.activeFocus
                        gap: -2
                    }
                }

                Label {
                    objectName: "pickerEmpty"
                    anchors.centerIn: parent
                    width: parent.width - 2 * Theme.spacingM
                    visible: list.count === 0 && folders.status === FolderListModel.Ready
                    text: qsTr("No matching files in this folder")
                    color: Theme.textDim
                    font.pixelSize: Theme.fontSize
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS

            Label {
                text: qsTr("File type")
                color: Theme.textSecondary
                font.pixelSize: Theme.fontSizeS
            }

            ThemedComboBox {
                id: filterBox

                objectName: "pickerFilter"
                Layout.fillWidth: true
                model: picker.nameFilters
                Accessible.name: qsTr("File type")
                palette.button: Theme.surfaceAlt
                palette.mid: Theme.surfaceHover
                onCurrentTextChanged: picker.filterBy(currentText)
            }
        }
    }
}
