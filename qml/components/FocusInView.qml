import QtQuick

// Keeps the control with the keyboard focus in sight inside a flickable (a scroll view's
// content, a scrolling page): a Tab to a control above or below the visible part scrolls it in.
// show() brings another item into sight, a message that has just appeared, and keeps it there
// while the layout places it, until the keyboard moves on.
QtObject {
    id: follower

    required property Flickable flickable
    // Room left around the control, so its focus ring shows too.
    property int margin: 8
    property Item _shown: null

    function show(item) {
        if (!item.visible)
            return
        _forget()
        _shown = item
        item.yChanged.connect(_keepShown)
        item.heightChanged.connect(_keepShown)
        reveal(item)
    }

    function _keepShown() {
        if (_shown && _shown.visible)
            reveal(_shown)
    }

    // By hand, not through a Connections whose target follows the item: that one is set again
    // while a window is torn down, on objects already gone.
    function _forget() {
        if (_shown) {
            _shown.yChanged.disconnect(_keepShown)
            _shown.heightChanged.disconnect(_keepShown)
        }
        _shown = null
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
                follower.reveal(item)
        }
    }

    readonly property Connections _growing: Connections {
        target: follower.flickable

        function onContentHeightChanged() {
            follower._keepShown()
        }
    }
}
