import QtQuick

// A list that is one stop in the Tab chain: Up and Down move along the rows, Home and End to
// the first and the last, Page Up and Page Down by as many rows as the view shows; a row takes
// Space and Return itself.
ListView {
    id: list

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

    activeFocusOnTab: true
    // A list filled anew has no current row; the focus lands on the first. A list scrolled away
    // from its current row while the keyboard was elsewhere brings that row back in sight.
    onActiveFocusChanged: {
        if (!activeFocus)
            return
        if (currentIndex < 0 && count > 0)
            currentIndex = 0
        else if (currentIndex >= 0)
            positionViewAtIndex(currentIndex, ListView.Contain)
    }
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
