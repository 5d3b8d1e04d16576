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
        _shown = item
        reveal(item)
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
            follower._shown = null
            if (item)
                follower.reveal(item)
        }
    }

    readonly property Connections _placing: Connections {
        target: follower._shown

        function onYChanged() {
            follower.reveal(follower._shown)
        }

        function onHeightChanged() {
            follower.reveal(follower._shown)
        }

        function onVisibleChanged() {
            follower._shown = null
        }
    }

    readonly property Connections _growing: Connections {
        target: follower._shown ? follower.flickable : null

        function onContentHeightChanged() {
            follower.reveal(follower._shown)
        }
    }
}
