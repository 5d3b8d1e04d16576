import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

// Tab page: the account's past calls and mobile top-ups, as two lists behind a tab bar.
Rectangle {
    id: root

    signal actionRequested(string action, string number)

    function initialsOf(name) {
        if (!name)
            return "?"
        const pieces = name.split(/\s+/).filter(piece => piece.length > 0)
        let result = ""
        for (let i = 0; i < pieces.length && result.length < 2; ++i)
            result += pieces[i].charAt(0).toUpperCase()
        return result.length > 0 ? result : "?"
    }

    // The lists are fetched once a session, when the page first shows (and again after a
    // failed load); the refresh button fetches them anew.
    function reload() {
        if (!App.session.authenticated)
            return
        App.history.ensureLoaded()
    }

    function _openActions(number, resolvedName) {
        if (number === "")
            return
        actionsPopup.contactName = resolvedName !== "" ? resolvedName : number
        actionsPopup.contactPhone = number
        actionsPopup.contactInitials = initialsOf(resolvedName)
        actionsPopup.open()
    }

    component HistoryListView: KeyboardListView {
        id: historyList

        property string kind: "calls"
        property bool loading: false

        // Service dates carry no offset and are local time; a date-only value is local midnight,
        // never the previous evening west of UTC.
        function parseWhen(iso) {
            const parts = /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$/.exec(iso)
            if (!parts)
                return new Date(iso)
            const year = Number(parts[1])
            const month = Number(parts[2]) - 1
            const day = Number(parts[3])
            const when = new Date(year, month, day, Number(parts[4] || 0), Number(parts[5] || 0),
                                  Number(parts[6] || 0))
            if (when.getFullYear() !== year || when.getMonth() !== month || when.getDate() !== day)
                return new Date(NaN)
            return when
        }

        function formatWhen(raw) {
            if (!raw)
                return ""
            if (raw.length < 10)
                return raw
            const when = parseWhen(raw.replace(" ", "T"))
            if (isNaN(when.getTime()))
                return raw
            // Month names in the window's language, not the system's.
            const locale = Qt.locale(App.i18n.effectiveLanguage)
            const time = when.toLocaleString(locale, "HH:mm")
            const now = new Date()
            const sameDay = (a, b) => a.getFullYear() === b.getFullYear()
                                      && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
            if (sameDay(when, now))
                return qsTr("Today") + " " + time
            if (sameDay(when, new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1)))
                return qsTr("Yesterday") + " " + time
            return when.toLocaleString(locale, "MMM d") + " · " + time
        }

        function statusLabel(missed, duration) {
            if (kind === "airtime")
                return missed ? qsTr("Failed") : qsTr("Delivered")
            if (missed)
                return qsTr("Missed")
            if (duration === "" || duration === "0")
                return ""
            const seconds = /^\d+/.exec(duration)
            return seconds ? Number(seconds[0]) + "s" : ""
        }

        function statusColor(missed) {
            return missed ? Theme.accentRedText : Theme.accentGreenText
        }

        function priceLabel(price) {
            if (price === "" || price === "0")
                return ""
            return App.session.currency !== "" ? price + " " + App.session.currency : price
        }

        // The details line's pieces, each with its colour.
        function detailPieces(country, carrier, deliveryInfo, price) {
            const pieces = [
                { text: country, color: Theme.textSecondary },
                { text: carrier, color: Theme.textSecondary },
                { text: kind === "airtime" && deliveryInfo !== "0" ? deliveryInfo : "",
                  color: Theme.textSecondary },
                { text: priceLabel(price), color: Theme.textDim }
            ]
            // 6.4's type information reads an array literal as a variant list, without filter().
            return pieces.filter(part => part.text !== "") // qmllint disable
        }

        // Styled text: every piece comes from the service and is escaped before it is wrapped.
        function detailsText(country, carrier, deliveryInfo, price) {
            const escaped = text => text.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                        .replace(/>/g, "&gt;").replace(/"/g, "&quot;")
            const piece = (text, color) => "<font color=\"" + color + "\">" + escaped(text) + "</font>"
            return detailPieces(country, carrier, deliveryInfo, price)
                   .map(part => piece(part.text, part.color)).join(piece(" · ", Theme.textDim))
        }

        // The same line as a screen reader reads it: plain text, no markup.
        function detailsPlain(country, carrier, deliveryInfo, price) {
            return detailPieces(country, carrier, deliveryInfo, price).map(part => part.text).join(" · ")
        }

        filling: loading
        clip: true
        spacing: 2

        ScrollBar.vertical: ThemedScrollBar {}

        // Inside an inline component the delegate must be an explicit Component (Qt 6.4).
        delegate: Component {
            Rectangle {
                id: row

                required property string number
                required property string contactName
                required property string date
                required property string duration
                required property string price
                required property string country
                required property string carrier
                required property string deliveryInfo
                required property bool missed
                // Looked up again whenever the address book changes (it is read after the
                // window shows, and may arrive after the history).
                readonly property string resolvedName: contactName !== ""
                                                      ? contactName
                                                      : (number !== "" && App.contacts.total > 0
                                                         ? App.contacts.displayNameFor(number) : "")
                readonly property string statusText: historyList.statusLabel(missed, duration)
                readonly property bool showNumber: resolvedName !== "" && number !== ""
                // On a narrow list (a small desktop's window) the time goes under the details
                // and the status shows by its pill alone, leaving the texts the width.
                readonly property bool narrow: width < 360

                width: ListView.view.width
                implicitHeight: content.implicitHeight + 2 * Theme.spacingM
                radius: Theme.radius
                color: rowArea.containsMouse ? Theme.surfaceAlt : "transparent"
                Accessible.role: Accessible.Button
                // All the row shows: who, the number beside a name, the status, what it was and
                // cost, and when.
                Accessible.name: [nameLine.text, showNumber ? number : "", statusText,
                                  historyList.detailsPlain(country, carrier, deliveryInfo, price),
                                  whenLabel.text].filter(part => part !== "").join(", ")
                Accessible.onPressAction: root._openActions(number, resolvedName)
                Keys.onSpacePressed: event => {
                    if (!event.isAutoRepeat)
                        root._openActions(number, resolvedName)
                }

                Behavior on color {
                    ColorAnimation { duration: Theme.animFast }
                }

                MouseArea {
                    id: rowArea

                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root._openActions(row.number, row.resolvedName)
                }

                RowLayout {
                    id: content

                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: Theme.spacingM
                    anchors.rightMargin: Theme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacingM

                    Rectangle {
                        objectName: "statusCircle"
                        visible: !row.narrow
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        radius: 18
                        color: row.missed ? Qt.rgba(0.94, 0.27, 0.27, 0.10) : Qt.rgba(0.06, 0.72, 0.50, 0.10)

                        AppIcon {
                            objectName: "statusIcon"
                            anchors.centerIn: parent
                            name: historyList.kind === "airtime" ? (row.missed ? "x" : "check")
                                                                 : (row.missed ? "phone-off" : "phone")
                            color: row.missed ? Theme.accentRed : Theme.accentGreen
                            size: 18
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Label {
                            id: nameLine

                            objectName: "nameLine"
                            Layout.fillWidth: true
                            text: row.resolvedName !== "" ? row.resolvedName : (row.number !== "" ? row.number : "?")
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: Theme.fontSize
                            font.weight: Font.Medium
                            wrapMode: Text.Wrap
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingS

                            Rectangle {
                                readonly property color tone: historyList.statusColor(row.missed)

                                objectName: "statusPill"
                                visible: row.statusText !== ""
                                implicitWidth: pillLabel.implicitWidth + 12
                                implicitHeight: pillLabel.implicitHeight + 4
                                radius: Theme.radius
                                color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                                border.width: 1
                                border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.30)

                                Label {
                                    id: pillLabel

                                    anchors.centerIn: parent
                                    text: row.statusText
                                    color: parent.tone
                                    font.pixelSize: Theme.fontSizeXs
                                    font.weight: Font.DemiBold
                                }
                            }

                            Label {
                                objectName: "numberLine"
                                Layout.fillWidth: true
                                visible: row.showNumber
                                text: row.number
                                textFormat: Text.PlainText
                                color: Theme.textSecondary
                                font.pixelSize: Theme.fontSizeXs
                                font.family: Theme.monoFontFamily
                                wrapMode: Text.Wrap
                            }

                            Item {
                                Layout.fillWidth: true
                                visible: !row.showNumber
                            }
                        }

                        Label {
                            objectName: "detailsLine"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: historyList.detailsText(row.country, row.carrier, row.deliveryInfo, row.price)
                            textFormat: Text.StyledText
                            Accessible.name: historyList.detailsPlain(row.country, row.carrier,
                                                                      row.deliveryInfo, row.price)
                            color: Theme.textDim
                            font.pixelSize: Theme.fontSizeXs
                            wrapMode: Text.Wrap
                        }

                        Label {
                            objectName: "whenLine"
                            visible: row.narrow
                            text: whenLabel.text
                            textFormat: Text.PlainText
                            color: Theme.textDim
                            font.pixelSize: Theme.fontSizeXs
                        }
                    }

                    Label {
                        id: whenLabel

                        objectName: "whenLabel"
                        visible: !row.narrow
                        text: historyList.formatWhen(row.date)
                        textFormat: Text.PlainText
                        color: Theme.textDim
                        font.pixelSize: Theme.fontSizeXs
                    }

                    AppIcon {
                        objectName: "chevron"
                        visible: row.number !== ""
                        Layout.preferredWidth: 8
                        Layout.preferredHeight: 8
                        name: "chevron-right"
                        size: 8
                        color: rowArea.containsMouse ? Theme.primary : Theme.textDim

                        Behavior on color {
                            ColorAnimation { duration: Theme.animFast }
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

        // Over the list, not inside its scrolling content, whose height is that of the rows.
        BusyIndicator {
            parent: historyList
            anchors.centerIn: parent
            visible: running
            running: historyList.loading && historyList.count === 0
        }

        Column {
            objectName: "emptyState"
            parent: historyList
            anchors.centerIn: parent
            visible: historyList.count === 0 && !historyList.loading
            spacing: Theme.spacingS

            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: historyList.kind === "airtime" ? "gift" : "phone"
                color: Theme.textDim
                size: 48
            }

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: historyList.kind === "airtime" ? qsTr("No mobile recharges yet") : qsTr("No calls yet")
                color: Theme.textDim
                font.pixelSize: Theme.fontSizeM
            }
        }
    }

    objectName: "historyPage"
    color: Theme.background

    // The window gives the page the focus when it shows; its first control takes it on.
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === root)
            refreshButton.forceActiveFocus()
    }
    onVisibleChanged: {
        if (visible)
            reload()
    }

    Component.onCompleted: {
        if (visible)
            reload()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingL
        spacing: Theme.spacingM

        RowLayout {
            Layout.fillWidth: true

            Label {
                text: qsTr("History")
                color: Theme.text
                font.pixelSize: Theme.fontSizeL
                font.weight: Font.DemiBold
            }

            Item {
                Layout.fillWidth: true
            }

            IconToolButton {
                id: refreshButton

                objectName: "refreshButton"
                implicitWidth: 36
                implicitHeight: 36
                text: qsTr("Refresh")
                iconName: "refresh"
                iconSize: 18
                onClicked: {
                    App.history.loadCalls()
                    App.history.loadAirtime()
                }
            }
        }

        TabBar {
            id: tabs

            objectName: "historyTabs"
            Layout.fillWidth: true
            Accessible.name: qsTr("History type")
            currentIndex: 0

            background: Item {}

            UnderlineTabButton {
                text: qsTr("Calls")
            }

            UnderlineTabButton {
                text: qsTr("Mobile Recharge")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surface
            radius: Theme.radiusLg
            border.width: 1
            border.color: Theme.divider
            clip: true

            StackLayout {
                anchors.fill: parent
                anchors.margins: Theme.spacingS
                currentIndex: tabs.currentIndex

                HistoryListView {
                    objectName: "callsList"
                    kind: "calls"
                    model: App.history.callsModel
                    loading: App.history.loadingCalls
                }

                HistoryListView {
                    objectName: "airtimeList"
                    kind: "airtime"
                    model: App.history.airtimeModel
                    loading: App.history.loadingAirtime
                }
            }
        }

        FormError {
            objectName: "errorLine"
            text: App.history.lastError
        }
    }

    ContactActionsPopup {
        id: actionsPopup

        objectName: "actionsSheet"
        showSecondary: false
        onActionRequested: (action, number) => root.actionRequested(action, number)
    }
}
