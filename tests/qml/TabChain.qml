import QtQuick

// The keyboard's way through a window, for the tests: where the focus lands after each Tab or
// Backtab press.
QtObject {
    function inside(ancestor, item) {
        for (let it = item; it; it = it.parent) {
            if (it === ancestor)
                return true
        }
        return false
    }

    // Presses Tab (Backtab when backwards) count times from wherever the focus is and returns
    // the items the focus landed on, in order.
    function walk(test, item, count, backwards) {
        const stops = []
        for (let i = 0; i < count; ++i) {
            test.keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            stops.push(item.Window.activeFocusItem)
        }
        return stops
    }

    // The object names of what count Tab presses from the focus reach inside scope, each stop
    // named by itself or, unnamed (a list's row, a tab of a bar), by its nearest named ancestor.
    function namesReached(test, scope, count) {
        const names = []
        for (const stop of walk(test, scope, count, false)) {
            if (!stop || !inside(scope, stop))
                continue
            let named = stop
            while (named.objectName === "" && named !== scope)
                named = named.parent
            if (named.objectName !== "" && names.indexOf(named.objectName) < 0)
                names.push(named.objectName)
        }
        return names
    }
}
