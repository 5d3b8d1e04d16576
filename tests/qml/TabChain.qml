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
    // the items the focus landed on, in order; with seen, what seen made of each at that moment.
    function walk(test, item, count, backwards, seen) {
        const stops = []
        for (let i = 0; i < count; ++i) {
            test.keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            const stop = item.Window.activeFocusItem
            stops.push(seen ? seen(stop) : stop)
        }
        return stops
    }

    // The object names of what count Tab presses from the focus reach inside scope, each stop
    // named by itself or, unnamed (a list's row, a tab of a bar), by its nearest named ancestor.
    // A stop is named as it is reached: a list filled anew meanwhile replaces its rows.
    function namesReached(test, scope, count) {
        const nameOf = stop => {
            if (!stop || !inside(scope, stop))
                return ""
            let named = stop
            while (named.objectName === "" && named !== scope)
                named = named.parent
            return named.objectName
        }
        const names = []
        for (const name of walk(test, scope, count, false, nameOf)) {
            if (name !== "" && names.indexOf(name) < 0)
                names.push(name)
        }
        return names
    }
}
