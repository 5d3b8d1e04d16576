import QtQuick

// A list that is one stop in the Tab chain while it has rows: Up and Down move along the rows,
// Home and End to the first and the last, Page Up and Page Down by as many rows as the view
// shows; a row takes Space and Return itself. A list without rows shows nothing that could carry
// a ring or a name, so it is no Tab stop, and the keyboard it is given (by the program, or while
// its last row goes) passes to the control before it in the Tab chain, once the list is not
// being filled.
ListView {
    id: list

    // The rows are being read (a folder opened, a reload): an empty list keeps the keyboard it
    // has until they are in.
    property bool filling: false

    function moveTo(index) {
        if (count === 0)
            return
        currentIndex = Math.max(0, Math.min(index, count - 1))
        positionViewAtIndex(currentIndex, ListView.Contain)
    }

    function _rowsPerPage() {
        const row = currentItem ? currentItem.height + spacing : 0
        return row > 0 ? Math.max(1, Math.floor(height / row)) : 1
    }

    function _passFocusIfEmpty() {
        if (!activeFocus || count > 0 || filling)
            return
        const before = nextItemInFocusChain(false)
        if (before && before !== list)
            before.forceActiveFocus(Qt.BacktabFocusReason)
    }

    activeFocusOnTab: count > 0
    // A list filled anew has no current row; the focus lands on the first. A list scrolled away
    // from its current row while the keyboard was elsewhere brings that row back in sight.
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        if (count === 0)
            _passFocusIfEmpty()
        else if (currentIndex < 0)
            currentIndex = 0
        else
            positionViewAtIndex(currentIndex, ListView.Contain)
    }
    onCountChanged: _passFocusIfEmpty()
    onFillingChanged: _passFocusIfEmpty()
    // The row with the keyboard stays in sight when the window, and the list, get lower; a list
    // the wheel scrolled while the keyboard was elsewhere stays where it was.
    onHeightChanged: {
        if (activeFocus && currentIndex >= 0)
            positionViewAtIndex(currentIndex, ListView.Contain)
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home)
            moveTo(0)
        else if (event.key === Qt.Key_End)
            moveTo(count - 1)
        else if (event.key === Qt.Key_PageUp)
            moveTo(currentIndex - _rowsPerPage())
        else if (event.key === Qt.Key_PageDown)
            moveTo(currentIndex + _rowsPerPage())
        else
            return
        event.accepted = true
    }
}
