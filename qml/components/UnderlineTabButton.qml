import QtQuick
import QtQuick.Controls
import Zentaloop

// A page tab: the current one in the primary colour, marked by a 2 px bar along its bottom edge.
TabButton {
    id: control

    // 6.4's type information gives the attached bar by its native type, not as TabBar.
    readonly property TabBar bar: TabBar.tabBar // qmllint disable
    // Equal tabs where every label fits its share of the bar; otherwise each tab as wide as its
    // label plus an equal share of what room is left, so that no label is cut.
    readonly property real fairWidth: {
        if (!bar)
            return implicitContentWidth + leftPadding + rightPadding
        let used = bar.spacing * (bar.count - 1)
        let widest = 0
        for (let i = 0; i < bar.count; ++i) {
            const tab = bar.itemAt(i)
            // A tab's own width follows its label, never its width.
            const own = tab.implicitContentWidth + tab.leftPadding + tab.rightPadding
            used += own
            widest = Math.max(widest, own)
        }
        const share = (bar.availableWidth - bar.spacing * (bar.count - 1)) / bar.count
        const own = implicitContentWidth + leftPadding + rightPadding
        return widest <= share ? share : own + Math.max(0, (bar.availableWidth - used) / bar.count)
    }

    width: fairWidth

    contentItem: Label {
        text: control.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.checked ? Theme.primary : Theme.textSecondary
        // A tab that cannot be chosen now looks so; the current one still says where one is.
        opacity: control.enabled || control.checked ? 1 : 0.45
        font.pixelSize: Theme.fontSize
        font.weight: control.checked ? Font.DemiBold : Font.Normal
    }
    background: Item {
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            color: control.checked ? Theme.primary : "transparent"
        }
    }

    FocusMark {
        shown: control.visualFocus
        gap: -2
    }
}
