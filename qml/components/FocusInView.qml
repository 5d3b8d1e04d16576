import QtQuick

// Keeps the control with the keyboard focus in sight inside a flickable (a scroll view's
// content, a scrolling page): a Tab to a control above or below the visible part scrolls it in,
// and one that has just appeared stays in sight while the layout places it. show() brings
// another item into sight, a message that has just appeared, and keeps it there the same way,
// until the keyboard moves on; given a part of it too (a step's buttons), that part shows whole
// where the item is taller than the view. Neither is shown at the cost of the control with the
// keyboard, which stays in sight.
QtObject {
    id: follower

    required property Flickable flickable
    // Room left around the control, so its focus ring shows too.
    property int margin: 8
    property Item _shown: null
    property Item _part: null

    function show(item, part) {
        if (!item.visible)
            return
        _forget()
        _shown = item
        _part = part ?? null
        for (const watched of _part ? [item, _part] : [item]) {
            watched.yChanged.connect(_keepShown)
            watched.heightChanged.connect(_keepShown)
        }
        _keepShown()
    }

    function _keepShown() {
        if (!_shown || !_shown.visible)
            return
        reveal(_shown)
        if (_part && _part.visible)
            reveal(_part)
        // The control with the keyboard stays in sight above all: a message taller than the
        // room left shows as much of itself as leaves that control in view.
        const focused = flickable.Window.activeFocusItem
        if (focused && focused !== _shown)
            reveal(focused)
    }

    // By hand, not through a Connections whose target follows the item: that one is set again
    // while a window is torn down, on objects already gone.
    function _forget() {
        for (const watched of [_shown, _part]) {
            if (watched) {
                watched.yChanged.disconnect(_keepShown)
                watched.heightChanged.disconnect(_keepShown)
            }
        }
        _shown = null
        _part = null
    }

    function reveal(item) {
        const content = flickable.contentItem
        let inside = false
        for (let it = item; it && !inside; it = it.parent)
            inside = it === content
        if (!inside)
            return
        const box = item.mapToItem(content, 0, 0, item.width, item.height)
        const top = box.y - margin
        const bottom = box.y + box.height + margin
        let y = flickable.contentY
        if (bottom > y + flickable.height)
            y = bottom - flickable.height
        if (top < y)
            y = top
        flickable.contentY = Math.max(0, Math.min(y, flickable.contentHeight - flickable.height))
    }

    readonly property Connections _watch: Connections {
        target: follower.flickable.Window

        function onActiveFocusItemChanged() {
            const item = follower.flickable.Window.activeFocusItem
            follower._forget()
            if (item)
                follower.show(item)
        }
    }

    readonly property Connections _growing: Connections {
        target: follower.flickable

        function onContentHeightChanged() {
            follower._keepShown()
        }
    }
}
