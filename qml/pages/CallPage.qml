import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zentaloop

Item {
    id: root

    property var call: App.call.currentCall
    property bool startedAsOutgoing: false
    readonly property bool isIncoming: call !== null && !startedAsOutgoing
                                       && (call.state === SipCall.Ringing || call.state === SipCall.EarlyMedia)
    property bool showStats: false
    // Accept left the keyboard on Hang up: Mute takes it when the connected call shows it.
    property bool focusAfterAccept: false
    readonly property int elapsed: call ? call.durationSec : 0
    readonly property int callState: call ? call.state : -1
    readonly property string remote: remoteLabel()
    // Looked up when the call or its remote URI changes, not when the address book does.
    property string contact: ""
    // The part of the body last opened (keypad, statistics), kept in sight while it settles.
    property Item _revealed: null

    function stateText() {
        if (!call)
            return qsTr("Call ended")
        if (isIncoming)
            return qsTr("Incoming call")
        switch (call.state) {
        case 1: /* Calling */
            return qsTr("Calling…")
        case 2: /* Ringing */
            return qsTr("Ringing…")
        case 3: /* EarlyMedia */
            return qsTr("Connecting…")
        case 4: /* Confirmed */
            return call.onHold ? qsTr("On hold") : qsTr("In call")
        case 5: /* Disconnected */
            return qsTr("Disconnected")
        }
        return ""
    }

    function formatDuration(s) {
        if (s <= 0)
            return "00:00"
        const minutes = Math.floor(s / 60)
        const seconds = Math.floor(s % 60)
        return (minutes < 10 ? "0" : "") + minutes + ":" + (seconds < 10 ? "0" : "") + seconds
    }

    function remoteLabel() {
        if (!call)
            return ""
        const uri = call.remoteUri || ""
        const colon = uri.indexOf(":")
        const at = uri.indexOf("@")
        if (colon >= 0 && at > colon)
            return uri.substring(colon + 1, at)
        return uri
    }

    function contactName() {
        return App.contacts.displayNameFor(remoteLabel())
    }

    function avatarLetter() {
        const seed = contact.length > 0 ? contact : remote
        for (const ch of seed) {
            if (ch.toUpperCase() !== ch.toLowerCase())
                return ch.toUpperCase()
        }
        return seed.length > 0 ? seed.charAt(0) : "?"
    }

    // A number as the language writes it (its decimal mark); the translation puts the % sign,
    // after an unbreakable space in French.
    function localNumber(value, decimals) {
        return Number(value).toLocaleString(Qt.locale(), "f", decimals)
    }

    // A figure nothing has measured yet (negative) shows as a dash, never as a zero.
    function statsValues() {
        const measured = value => call && value >= 0
        return {
            codec: call && call.codec.length > 0 ? call.codec : "\u2014",
            jitter: measured(call ? call.jitterMs : -1) ? call.jitterMs + " ms" : "\u2014",
            rtt: measured(call ? call.rttMs : -1) ? call.rttMs + " ms" : "\u2014",
            loss: measured(call ? call.packetLossPercent : -1) ? qsTr("%1 %").arg(localNumber(call.packetLossPercent, 2))
                                                               : "\u2014"
        }
    }

    // Brings a part of the body into sight: at once, and again as the layout places it, until
    // the user scrolls.
    function reveal(item) {
        _revealed = item
        Qt.callLater(_showRevealed)
    }

    // The control with the keyboard focus stays in sight before the part just opened: opening
    // the keypad from its button must not scroll the button under the Hang up strip.
    function _showRevealed() {
        const item = _revealed
        if (!item || !item.visible)
            return
        let y = _scrolledTo(item, body.contentY)
        const focused = Window.activeFocusItem
        let inBody = false
        for (let it = focused; it && !inBody; it = it.parent)
            inBody = it === bodyColumn
        if (inBody)
            y = _scrolledTo(focused, y)
        body.contentY = Math.max(0, Math.min(y, body.contentHeight - body.height))
    }

    // The smallest move from y that shows the whole item, with a margin around it.
    function _scrolledTo(item, y) {
        const box = item.mapToItem(bodyColumn, 0, 0, item.width, item.height)
        const margin = Theme.spacingS
        if (box.y + box.height + margin > y + body.height)
            y = box.y + box.height + margin - body.height
        if (box.y - margin < y)
            y = box.y - margin
        return y
    }

    // The arrow and page keys scroll a body taller than the window, whatever has the focus.
    function scrollBy(step) {
        body.contentY = Math.max(0, Math.min(body.contentY + step, body.contentHeight - body.height))
    }

    // A call met while it rings towards the user is incoming until it is accepted. Each call
    // opens clean, the keypad and statistics of the last one closed, with the keyboard on its
    // first control (Decline while it rings).
    function meetCall() {
        focusAfterAccept = false
        startedAsOutgoing = call !== null
                && (call.state === SipCall.Calling || call.state === SipCall.EarlyMedia
                    || call.state === SipCall.Confirmed)
        if (call === null)
            return
        dtmfPad.visible = false
        dtmfPad.tabKey = 0
        showStats = false
        // Once what shows has followed the new call.
        if (visible)
            Qt.callLater(focusFirstControl)
    }

    function focusFirstControl() {
        const first = nextItemInFocusChain(true)
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }

    onCallChanged: {
        meetCall()
        contact = contactName()
    }
    // The screen covers the window: it owns the keyboard while shown, so keys never reach the
    // dialler's number field beneath it. The keyboard rests on its first control (Decline while
    // a call rings, Hang up while it goes out), ringed so the target of Space shows, and a screen
    // reader has a control to announce.
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === root)
            focusFirstControl()
    }
    onVisibleChanged: {
        if (visible)
            forceActiveFocus()
    }
    Keys.onUpPressed: scrollBy(-40)
    Keys.onDownPressed: scrollBy(40)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_PageUp)
            scrollBy(-body.height * 0.9)
        else if (event.key === Qt.Key_PageDown)
            scrollBy(body.height * 0.9)
        else
            return
        event.accepted = true
    }
    Component.onCompleted: {
        meetCall()
        contact = contactName()
    }

    FocusInView {
        flickable: body
    }

    Connections {
        target: root.call

        function onRemoteUriChanged() {
            root.contact = root.contactName()
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.callBgTop }
            GradientStop { position: 1; color: Theme.callBgBottom }
        }
    }

    // Nothing of the pointer's reaches the pages beneath the call.
    MouseArea {
        objectName: "inputBlocker"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true

        onWheel: (wheel) => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Hang up stays in place whatever the window's height: what does not fit above it scrolls.
        Flickable {
            id: body

            objectName: "callBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: bodyColumn.height
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            onContentHeightChanged: root._showRevealed()
            onHeightChanged: root._showRevealed()
            onMovementStarted: root._revealed = null

            ScrollBar.vertical: ScrollBar {
                policy: body.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: bodyColumn

                width: body.width
                height: Math.max(body.height, implicitHeight)
                spacing: 0

                // At least a margin above the avatar when the body scrolls (with the room at the
                // end, the margin the body had when it ended on its last row).
                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: Theme.spacingL - Theme.spacingS
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: true
                    spacing: Theme.spacingL

                    // The open keypad takes the room of the large avatar.
                    Rectangle {
                        readonly property int diameter: dtmfPad.visible ? 64 : 140

                        objectName: "avatar"
                        Layout.preferredWidth: diameter
                        Layout.preferredHeight: diameter
                        Layout.alignment: Qt.AlignHCenter
                        radius: diameter / 2
                        gradient: Gradient {
                            GradientStop { position: 0; color: Theme.brand }
                            GradientStop { position: 1; color: Theme.accentOrange }
                        }

                        Label {
                            objectName: "avatarLetter"
                            anchors.centerIn: parent
                            text: root.avatarLetter()
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: parent.diameter * 0.4
                            font.weight: Font.Light
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        Label {
                            objectName: "nameLine"
                            Layout.fillWidth: true
                            Layout.leftMargin: Theme.spacingL
                            Layout.rightMargin: Theme.spacingL
                            text: root.contact.length > 0 ? root.contact : root.remote
                            textFormat: Text.PlainText
                            // A long number or name takes a second line rather than losing digits.
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            color: Theme.text
                            font.pixelSize: 28
                            font.weight: Font.Light
                        }
                        Label {
                            objectName: "numberLine"
                            Layout.alignment: Qt.AlignHCenter
                            visible: root.contact.length > 0
                            text: root.remote
                            textFormat: Text.PlainText
                            color: Theme.textSecondary
                            font.pixelSize: Theme.fontSizeM
                            font.family: Theme.monoFontFamily
                        }
                        // Said as it changes, wherever the keyboard is.
                        Announcement {
                            objectName: "stateLine"
                            Layout.alignment: Qt.AlignHCenter
                            text: root.stateText()
                            color: Theme.textSecondary
                            pixelSize: Theme.fontSizeM
                        }
                        Label {
                            objectName: "durationLine"
                            Layout.alignment: Qt.AlignHCenter
                            visible: root.callState === SipCall.Confirmed
                            text: root.formatDuration(root.elapsed)
                            color: Theme.accentGreenText
                            font.pixelSize: 44
                            font.family: Theme.monoFontFamily
                            font.weight: Font.Light
                        }
                        // Nothing has come from the far end for a while: the user learns why
                        // the line is quiet and that the call is about to end by itself, said
                        // once as it shows, not at each second it counts.
                        FormError {
                            objectName: "silenceLine"
                            Layout.leftMargin: Theme.spacingL
                            Layout.rightMargin: Theme.spacingL
                            sayEachChange: false
                            text: root.callState === SipCall.Confirmed && root.call.noMediaSec >= 10
                                  ? qsTr("No sound from the other side for %1 s. The call will end at %2 s.")
                                    .arg(root.call.noMediaSec).arg(root.call.mediaTimeoutSec)
                                  : ""
                            horizontalAlignment: Text.AlignHCenter
                        }
                        // Nothing from a far end whose silence says nothing: it is being asked
                        // whether it is still there, and the call ends only if it does not answer.
                        Announcement {
                            objectName: "checkingLine"
                            Layout.fillWidth: true
                            Layout.leftMargin: Theme.spacingL
                            Layout.rightMargin: Theme.spacingL
                            text: root.callState === SipCall.Confirmed && root.call.askingFarEnd
                                  ? qsTr("Checking the connection…") : ""
                            horizontalAlignment: Text.AlignHCenter
                            color: Theme.textSecondary
                            pixelSize: Theme.fontSizeS
                        }
                        // The far end refused a hold or a resume: the call stays as it was.
                        FormError {
                            objectName: "holdFailureLine"
                            Layout.leftMargin: Theme.spacingL
                            Layout.rightMargin: Theme.spacingL
                            text: root.callState !== SipCall.Confirmed
                                  || root.call.holdFailure === SipCall.NoHoldFailure ? ""
                                : root.call.holdFailure === SipCall.HoldRefused ? qsTr("The call could not be put on hold.")
                                : qsTr("The call could not be resumed.")
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }

                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: Theme.spacingM
                }

                // One stop in the Tab chain, as the dialler's keypad: the arrow keys move between
                // the keys, and Tab comes back to the key last used.
                GridLayout {
                    id: dtmfPad

                    property int tabKey: 0

                    // False at the pad's edge, where the arrow goes on to scroll the screen.
                    function focusNeighbour(index, columnStep, rowStep) {
                        const column = index % columns + columnStep
                        const row = Math.floor(index / columns) + rowStep
                        if (column < 0 || column >= columns || row < 0 || row * columns >= padKeys.count)
                            return false
                        padKeys.itemAt(row * columns + column).forceActiveFocus(Qt.TabFocusReason)
                        return true
                    }

                    objectName: "dtmfPad"
                    Layout.alignment: Qt.AlignHCenter
                    visible: false
                    columns: 3
                    columnSpacing: Theme.spacingM
                    rowSpacing: Theme.spacingS

                    Repeater {
                        id: padKeys

                        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]

                        Button {
                            id: padKey

                            required property string modelData
                            required property int index

                            objectName: "dtmf" + modelData
                            Layout.preferredWidth: 60
                            Layout.preferredHeight: 50
                            focusPolicy: index === dtmfPad.tabKey ? Qt.StrongFocus : Qt.ClickFocus
                            text: modelData
                            font.pixelSize: 22
                            font.weight: Font.Light

                            onActiveFocusChanged: {
                                if (activeFocus)
                                    dtmfPad.tabKey = index
                            }
                            Keys.onLeftPressed: dtmfPad.focusNeighbour(index, -1, 0)
                            Keys.onRightPressed: dtmfPad.focusNeighbour(index, 1, 0)
                            Keys.onUpPressed: event => event.accepted = dtmfPad.focusNeighbour(index, 0, -1)
                            Keys.onDownPressed: event => event.accepted = dtmfPad.focusNeighbour(index, 0, 1)

                            onClicked: {
                                if (root.call)
                                    root.call.sendDtmf(modelData)
                                App.sip.playDtmfTone(modelData)
                            }

                            background: Rectangle {
                                radius: Theme.radiusLg
                                color: padKey.down ? Theme.callOverlayHi : Theme.callOverlay
                            }
                            contentItem: Label {
                                text: padKey.text
                                font: padKey.font
                                color: Theme.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }

                            FocusMark {
                                shown: padKey.visualFocus
                                controlRadius: Theme.radiusLg
                            }
                        }
                    }
                }

                Item {
                    Layout.preferredHeight: Theme.spacingXl
                    visible: dtmfPad.visible
                }

                // Two buttons a row where four do not fit (a small desktop's window).
                GridLayout {
                    objectName: "actionRow"
                    Layout.alignment: Qt.AlignHCenter
                    visible: !root.isIncoming && (root.callState === 3 || root.callState === 4)
                    columns: root.width >= 600 ? 4 : 2
                    columnSpacing: Theme.spacingM
                    rowSpacing: Theme.spacingS

                    // Accept hides with the keyboard on it: the call's first control takes it
                    // once the call is connected.
                    onVisibleChanged: {
                        if (visible && root.focusAfterAccept) {
                            root.focusAfterAccept = false
                            if (hangupBtn.activeFocus)
                                muteBtn.forceActiveFocus(hangupBtn.focusReason)
                        }
                    }

                    CallTextButton {
                        id: muteBtn

                        objectName: "muteBtn"
                        label: root.call && root.call.muted ? qsTr("Unmute") : qsTr("Mute")
                        // A toggle to a screen reader, its state the microphone's, however it
                        // was muted. The button's own too: a button hands its own to a reader
                        // that was listening before the screen was made, over these.
                        checkable: true
                        checked: root.call ? root.call.muted : false
                        Accessible.checkable: true
                        Accessible.checked: checked

                        // A click toggles the button; the microphone says whether it is muted.
                        onTriggered: {
                            root.call.setMuted(!root.call.muted)
                            checked = Qt.binding(() => root.call ? root.call.muted : false)
                        }
                    }
                    CallTextButton {
                        objectName: "holdBtn"
                        visible: root.callState === SipCall.Confirmed
                        label: root.call && root.call.onHold ? qsTr("Resume") : qsTr("Hold")

                        onTriggered: {
                            if (root.call.onHold)
                                root.call.resume()
                            else
                                root.call.hold()
                        }
                    }
                    CallTextButton {
                        objectName: "keypadBtn"
                        label: dtmfPad.visible ? qsTr("Hide keypad") : qsTr("Keypad")

                        onTriggered: {
                            dtmfPad.visible = !dtmfPad.visible
                            if (dtmfPad.visible)
                                root.reveal(dtmfPad)
                        }
                    }
                    CallTextButton {
                        objectName: "statsBtn"
                        visible: root.callState === SipCall.Confirmed
                        label: root.showStats ? qsTr("Hide stats") : qsTr("Stats")

                        onTriggered: {
                            root.showStats = !root.showStats
                            if (root.showStats)
                                root.reveal(statsPanel)
                        }
                    }
                }

                RowLayout {
                    objectName: "volumeRow"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.spacingM
                    visible: root.callState === SipCall.Confirmed
                    spacing: Theme.spacingS

                    CallTextButton {
                        objectName: "volumeDownBtn"
                        Layout.preferredWidth: 48
                        label: "\u2212"
                        Accessible.name: qsTr("Volume down")

                        onTriggered: root.call.adjustVolume(-10)
                    }
                    Label {
                        objectName: "volumeLabel"
                        Layout.preferredWidth: 110
                        text: qsTr("Volume %1%").arg(root.localNumber(root.call ? root.call.volume : 100, 0))
                        horizontalAlignment: Text.AlignHCenter
                        color: Theme.text
                        font.pixelSize: Theme.fontSizeS
                    }
                    CallTextButton {
                        objectName: "volumeUpBtn"
                        Layout.preferredWidth: 48
                        label: "+"
                        Accessible.name: qsTr("Volume up")

                        onTriggered: root.call.adjustVolume(10)
                    }
                }

                Rectangle {
                    id: statsPanel

                    objectName: "statsPanel"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.spacingM
                    Layout.preferredWidth: 320
                    Layout.preferredHeight: statsCol.implicitHeight + 2 * Theme.spacingM
                    visible: root.callState === SipCall.Confirmed && root.showStats
                    color: Theme.callOverlay
                    radius: Theme.radius
                    border.width: 1
                    border.color: Theme.callOverlayEdge

                    ColumnLayout {
                        id: statsCol

                        readonly property var values: root.statsValues()
                        readonly property int score: root.call ? root.call.qualityScore : 0
                        readonly property color litColor: score >= 4 ? Theme.accentGreen
                                                                     : score === 3 ? Theme.accentOrange : Theme.accentRed
                        // White at 18 % vanishes on the light palette's pale panel; the veil's edge reads there.
                        readonly property color unlitColor: Theme.dark ? Qt.rgba(1, 1, 1, 0.18) : Theme.callOverlayEdge

                        anchors {
                            fill: parent
                            margins: Theme.spacingM
                        }
                        spacing: 4

                        RowLayout {
                            Layout.fillWidth: true

                            StatCaption { text: qsTr("Quality") }
                            Label {
                                objectName: "qualityPending"
                                visible: statsCol.score === 0
                                text: qsTr("No figures yet")
                                color: Theme.text
                                font.pixelSize: Theme.fontSizeXs
                            }
                            Row {
                                objectName: "qualityDots"
                                visible: statsCol.score > 0
                                spacing: 2
                                Accessible.role: Accessible.Graphic
                                Accessible.name: qsTr("Quality %1 of 5").arg(statsCol.score)

                                Repeater {
                                    model: 5

                                    Rectangle {
                                        required property int index

                                        objectName: "qualityDot" + index
                                        width: 10
                                        height: 10
                                        radius: 5
                                        color: index < statsCol.score ? statsCol.litColor : statsCol.unlitColor
                                    }
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true

                            StatCaption { text: qsTr("Codec") }
                            StatValue { objectName: "codecValue"; text: statsCol.values.codec }
                        }
                        RowLayout {
                            Layout.fillWidth: true

                            StatCaption { text: qsTr("Jitter") }
                            StatValue { objectName: "jitterValue"; text: statsCol.values.jitter }
                        }
                        RowLayout {
                            Layout.fillWidth: true

                            StatCaption { text: qsTr("Round-trip") }
                            StatValue { objectName: "rttValue"; text: statsCol.values.rtt }
                        }
                        RowLayout {
                            Layout.fillWidth: true

                            StatCaption { text: qsTr("Packet loss") }
                            StatValue { objectName: "lossValue"; text: statsCol.values.loss }
                        }
                    }
                }

                // Room under the last row for its focus ring when the body is scrolled to its end.
                Item {
                    objectName: "bodyEnd"
                    Layout.preferredHeight: Theme.spacingS
                }
            }
        }

        Item { Layout.preferredHeight: Theme.spacingXl }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.spacingL

            PillButton {
                id: hangupBtn

                objectName: "hangupBtn"
                Layout.preferredWidth: 160
                visible: !root.isIncoming
                text: qsTr("Hang up")
                colorBase: Theme.accentRedFill
                colorPressed: Theme.accentRedHi

                onClicked: {
                    if (root.call && root.call.state < SipCall.Disconnected)
                        root.call.hangup()
                }
            }
            PillButton {
                id: declineBtn

                objectName: "declineBtn"
                Layout.preferredWidth: 140
                visible: root.isIncoming
                text: qsTr("Decline")
                colorBase: Theme.accentRedFill
                colorPressed: Theme.accentRedHi
                pointing: true

                onClicked: {
                    if (root.call)
                        root.call.hangup()
                }
            }
            PillButton {
                id: acceptBtn

                objectName: "acceptBtn"
                Layout.preferredWidth: 140
                visible: root.isIncoming
                text: qsTr("Accept")
                colorBase: Theme.accentGreenFill
                colorPressed: Theme.accentGreenFillHi
                pointing: true

                // Accept hides: the keyboard goes straight to the answered call's first control,
                // Mute, or Hang up until Mute shows, never through the dialog in between.
                onClicked: {
                    if (!root.call)
                        return
                    const reason = activeFocus ? focusReason : Qt.OtherFocusReason
                    if (!root.call.answer())
                        return
                    root.startedAsOutgoing = true
                    root.focusAfterAccept = !muteBtn.visible
                    if (muteBtn.visible)
                        muteBtn.forceActiveFocus(reason)
                    else
                        hangupBtn.forceActiveFocus(reason)
                }
            }
        }

        Item { Layout.preferredHeight: Theme.spacingXxl }
    }

    component CallTextButton: Button {
        id: ctb

        property string label

        signal triggered()

        // 100 wide, or as wide as a longer (translated) label needs.
        implicitWidth: Math.max(100, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: 38
        text: label
        hoverEnabled: true
        font.pixelSize: Theme.fontSize
        font.weight: Font.Medium

        onClicked: triggered()

        background: Rectangle {
            radius: Theme.radiusPill
            border.width: 1
            border.color: Theme.callOverlayEdge
            color: ctb.down ? Theme.callOverlayHi : ctb.hovered ? Theme.callOverlayMid : Theme.callOverlay

            Behavior on color { ColorAnimation { duration: Theme.animFast } }
        }
        contentItem: Label {
            text: ctb.label
            font: ctb.font
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }

        FocusMark {
            shown: ctb.visualFocus
            controlRadius: Theme.radiusPill
        }
    }

    component PillButton: Button {
        id: pill

        property color colorBase
        property color colorPressed
        property bool pointing: false

        implicitHeight: 44
        font.pixelSize: Theme.fontSize
        font.weight: Font.DemiBold

        background: Rectangle {
            radius: Theme.radiusPill
            color: pill.down ? pill.colorPressed : pill.colorBase

            Behavior on color { ColorAnimation { duration: Theme.animFast } }
        }
        contentItem: Label {
            text: pill.text
            font: pill.font
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        HoverHandler {
            cursorShape: pill.pointing ? Qt.PointingHandCursor : Qt.ArrowCursor
        }

        FocusMark {
            shown: pill.visualFocus
            controlRadius: Theme.radiusPill
        }
    }

    component StatCaption: Label {
        Layout.fillWidth: true
        color: Theme.textSecondary
        font.pixelSize: Theme.fontSizeXs
    }

    component StatValue: Label {
        color: Theme.text
        font.pixelSize: Theme.fontSizeXs
        font.family: Theme.monoFontFamily
    }
}
