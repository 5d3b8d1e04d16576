import QtQuick
import QtQuick.Controls
import Zentaloop

// The window's layers and the keyboard among them. The layers are declared inside it and
// listed in `layers`, topmost first; whatever else it holds (the offline banner) is left alone.
// The first layer shown covers the window, and every layer beneath it is covered: disabled, so
// no focus, key, click or accessibility action reaches it, and transparent, so it is neither
// drawn nor reported to a screen reader as shown. The top layer holds the keyboard:
// - a layer that comes to the top takes it, unless a control of its own has it already; a
//   layer that was only covered gets back the control it had, unless that control is gone or
//   the layer that went is one of `freshAfter`: then it is entered afresh (enterRequested)
//   whatever it holds;
// - focus that falls out of every control (onto a loader or the window, or onto an item that
//   hides) goes to the top layer, so keys never go nowhere; focus held in a dialog stays there;
// - Tab and Backtab go on from wherever the focus is, also from a page or step that holds it
//   outside the Tab chain, where Qt would start again from the top of the window;
// - Escape that no control took closes the top layer when it is one of `closable`.
// A modal dialog, sheet, question or picker covers the whole stack: the stack turns transparent,
// so a screen reader reads the dialog alone, and the window shows a picture of it meanwhile
// (`underDialog`). The dialog itself keeps the keyboard and the pointer to itself.
Item {
    id: stack

    // Topmost first.
    property list<Item> layers
    // Layers that Escape closes (closeRequested) while they are on top.
    property list<Item> closable
    // Layers whose going leaves the layer beneath entered afresh rather than given back the
    // control it had.
    property list<Item> freshAfter
    readonly property Item topLayer: {
        for (let i = 0; i < layers.length; ++i) {
            if (layers[i].visible)
                return layers[i]
        }
        return null
    }
    // The layer last given the keyboard.
    property Item settledTop: null
    // Per layer, the control that had the keyboard when the layer was covered, and how it got it.
    property var _focusOf: []
    property var _reasonOf: []
    // The control with the focus, watched for hiding: Qt leaves the focus on a control that hides.
    property Item _watched: null
    // A modal popup is open: the style dims the window beneath it with an item of the overlay's
    // own, beside the popups' items (which, unlike a dimmer, are controls with a content item).
    readonly property bool underDialog: {
        const overlay = Overlay.overlay
        const items = overlay ? overlay.children : []
        for (let i = 0; i < items.length; ++i) {
            if (items[i].visible && items[i].contentItem === undefined)
                return true
        }
        return false
    }

    // The layer is to take the keyboard as when it first shows.
    signal enterRequested(Item layer)
    signal closeRequested(Item layer)

    function indexOf(layer) {
        for (let i = 0; i < layers.length; ++i) {
            if (layers[i] === layer)
                return i
        }
        return -1
    }

    function covers(layer) {
        const index = indexOf(layer)
        for (let i = 0; i < index; ++i) {
            if (layers[i].visible)
                return true
        }
        return false
    }

    function _listed(list, layer) {
        for (let i = 0; i < list.length; ++i) {
            if (list[i] === layer)
                return true
        }
        return false
    }

    function _contains(ancestor, item) {
        for (let it = item; it; it = it.parent) {
            if (it === ancestor)
                return true
        }
        return false
    }

    function _layerHolding(item) {
        for (let i = 0; i < layers.length; ++i) {
            if (_contains(layers[i], item))
                return i
        }
        return -1
    }

    // Focus that rests where no control is: nowhere, on the window, on something hidden or
    // disabled, on a layer itself or on a loader (as it does when the control that held it goes).
    function _lost(item) {
        return !item || !item.visible || !item.enabled || item === stack || item === stack.parent
               || item === Window.contentItem || item === Overlay.overlay || indexOf(item) >= 0
               || item.sourceComponent !== undefined
    }

    // A layer entered afresh takes the keyboard whatever Qt gave back when the layer above went
    // (a dialog's end hands it to the window's last focused control).
    function _giveKeyboard(layer, gone) {
        const item = Window.activeFocusItem
        const fresh = gone && !gone.visible && _listed(freshAfter, gone)
        if (!layer || (!_lost(item) && (_layerHolding(item) < 0 || (!fresh && _contains(layer, item)))))
            return
        const index = indexOf(layer)
        const back = _focusOf[index]
        if (!fresh && back && back.visible && back.enabled && _contains(layer, back))
            back.forceActiveFocus(_reasonOf[index])
        else
            enterRequested(layer)
    }

    // Run once things have settled after a change of layer or of focus. A layer that went
    // forgets where its focus was: shown again, it starts afresh. A window that is not active
    // keeps its focus for when it comes back.
    function _settle() {
        for (let i = 0; i < layers.length; ++i) {
            if (!layers[i].visible)
                _focusOf[i] = null
        }
        const gone = settledTop
        if (topLayer !== gone) {
            settledTop = topLayer
            _giveKeyboard(topLayer, gone)
        } else if (Window.active && _lost(Window.activeFocusItem)) {
            _giveKeyboard(topLayer, null)
        }
    }

    // Connected by hand rather than through a Connections whose target follows the focus: that
    // one is set again while a window is torn down, on objects already gone.
    function _watch(item) {
        if (_watched === item)
            return
        if (_watched)
            _watched.visibleChanged.disconnect(settler.restart)
        _watched = item
        if (item)
            item.visibleChanged.connect(settler.restart)
    }

    function _tabOn(forward) {
        Window.activeFocusItem.nextItemInFocusChain(forward)
                              .forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    opacity: underDialog ? 0 : 1

    onTopLayerChanged: settler.restart()
    Keys.onTabPressed: event => _tabOn((event.modifiers & Qt.ShiftModifier) === 0)
    Keys.onBacktabPressed: _tabOn(false)
    Keys.onEscapePressed: event => {
        if (topLayer && _listed(closable, topLayer))
            closeRequested(topLayer)
        else
            event.accepted = false
    }
    // One rule for every layer: covered, it is disabled and transparent.
    Component.onCompleted: {
        for (let i = 0; i < layers.length; ++i) {
            const layer = layers[i]
            layer.enabled = Qt.binding(() => !stack.covers(layer))
            layer.opacity = Qt.binding(() => stack.covers(layer) ? 0 : 1)
        }
        settler.restart()
    }

    Timer {
        id: settler

        interval: 0

        onTriggered: stack._settle()
    }

    Connections {
        target: stack.Window

        function onActiveFocusItemChanged() {
            const item = stack.Window.activeFocusItem
            const index = stack._layerHolding(item)
            if (index >= 0 && !stack._lost(item)) {
                stack._focusOf[index] = item
                stack._reasonOf[index] = item.focusReason ?? Qt.OtherFocusReason
            }
            stack._watch(item)
            settler.restart()
        }

        function onActiveChanged() {
            settler.restart()
        }
    }
}
