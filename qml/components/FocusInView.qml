import QtQuick

// Keeps the control with the keyboard focus in sight inside a flickable (a scroll view's
// content, a scrolling page): a Tab to a control above or below the visible part scrolls it in.
QtObject {
    id: follower

    required property Flickable flickable
    // Room left around the control, so its focus ring shows too.
    property int margin: 8

    function _reveal(item) {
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
            if (item)
                follower._reveal(item)
        }
    }
}
