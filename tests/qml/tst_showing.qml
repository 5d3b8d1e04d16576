// harness: real-app
import QtQuick
import QtQuick.Controls
import QtTest
import Zentaloop

// What a screen reader is told shows on a scrolling page: what the page has scrolled out of its
// view, above or below, and what lies under the call screen's pinned Hang up strip, is not
// showing; what is in view is. Each scrolling page at the sizes where it scrolls, scrolled to
// both ends, in both languages, below a bar as the window's top bar.
Item {
    id: stage

    width: 720
    height: 720

    Component {
        id: pageWindow

        Window {
            property alias page: loader.item
            property alias source: loader.sourceComponent

            visible: true
            color: Theme.background

            // The top bar's place: what scrolls out above a page lies beneath it, inside the window.
            Rectangle {
                id: bar

                width: parent.width
                height: 56
                color: Theme.surface
            }

            Loader {
                id: loader

                anchors {
                    fill: parent
                    topMargin: bar.height
                }
            }
        }
    }

    Component {
        id: settingsPage

        SettingsPage {}
    }

    Component {
        id: creditPage

        BuyCreditPage {}
    }

    Component {
        id: loginPage

        LoginPage {}
    }

    Component {
        id: smsPage

        SmsPage {}
    }

    Component {
        id: callPage

        CallPage {
            call: FakeCall {
                state: 4
                remoteUri: "sip:1001@rig.test"
            }
        }
    }

    TestCase {
        id: test

        when: windowShown

        function child(root, name) {
            const found = findChild(root, name)
            verify(found, "no item named " + name)
            return found
        }

        function settle(win) {
            for (let i = 0; i < 3; ++i) {
                waitForItemPolished(win.contentItem)
                Harness.waitForFrame(win.contentItem)
            }
        }

        function open(data) {
            Harness.setLanguage(data.language)
            const win = createTemporaryObject(pageWindow, stage, { source: data.page })
            const [width, height] = data.size
            // As a window manager holds it.
            win.minimumWidth = win.maximumWidth = win.width = width
            win.minimumHeight = win.maximumHeight = win.height = height
            tryVerify(() => win.contentItem.width === width && win.contentItem.height === height,
                      5000, "the window is " + data.size)
            const page = win.page
            for (const name of data.open || [])
                mouseClick(child(page, name))
            settle(win)
            return win
        }

        // The flickable a page scrolls, given by its own or its scroll view's name.
        function flickableOf(page, name) {
            const found = child(page, name)
            return found instanceof Flickable ? found : found.contentItem
        }

        function scrollTo(win, flick, end) {
            flick.contentY = end === "top" ? 0 : flick.contentHeight - flick.height
            settle(win)
        }

        // How much of an item lies inside the flickable's view, in pixels of height and width
        // (0 when none).
        function overlap(item, flick) {
            const box = item.mapToItem(flick, 0, 0, item.width, item.height)
            const h = Math.min(box.y + box.height, flick.height) - Math.max(box.y, 0)
            const w = Math.min(box.x + box.width, flick.width) - Math.max(box.x, 0)
            return Math.min(h, w)
        }

        // Every named accessible item the flickable holds, shown by its own visibility.
        function readable(root, found) {
            for (let i = 0; i < root.children.length; ++i) {
                const kid = root.children[i]
                if (!kid.visible || kid.opacity === 0)
                    continue
                const read = Harness.accessible(kid)
                if (read.name)
                    found.push({ item: kid, read: read })
                readable(kid, found)
            }
            return found
        }

        function cleanup() {
            Harness.setLanguage("en")
            Theme.mode = "auto"
        }

        function test_scrolledOut_data() {
            return [
                { tag: "settings 480×720 fr", page: settingsPage, size: [480, 720], language: "fr",
                  view: "settingsScroller" },
                { tag: "settings 480×480 en", page: settingsPage, size: [480, 480], language: "en",
                  view: "settingsScroller" },
                { tag: "call 480×480 keypad en", page: callPage, size: [480, 480], language: "en",
                  view: "callBody", open: ["keypadBtn"] },
                { tag: "call 480×480 keypad, statistics fr", page: callPage, size: [480, 480], language: "fr",
                  view: "callBody", open: ["keypadBtn", "statsBtn"] },
                { tag: "call 720×720 keypad, statistics en", page: callPage, size: [720, 720], language: "en",
                  view: "callBody", open: ["keypadBtn", "statsBtn"] },
                { tag: "credit 480×480 fr", page: creditPage, size: [480, 480], language: "fr",
                  view: "cardArea" },
                { tag: "sign-in 480×480 fr", page: loginPage, size: [480, 480], language: "fr",
                  view: "loginScroller" },
                { tag: "SMS 480×480 en", page: smsPage, size: [480, 480], language: "en",
                  view: "smsScroller" }
            ]
        }

        // At each end of the scroll, an item wholly out of the view is not showing, one wholly in
        // it is; the page scrolls, so something is left out.
        function test_scrolledOut(data) {
            const win = open(data)
            const flick = flickableOf(win.page, data.view)
            verify(flick.contentHeight > flick.height + 40, "the page scrolls at " + data.size)
            let out = 0
            for (const end of ["top", "bottom"]) {
                scrollTo(win, flick, end)
                for (const { item, read } of readable(flick.contentItem, [])) {
                    const inView = overlap(item, flick)
                    const what = end + ": " + read.name + " (" + item + ") "
                    if (inView <= 0) {
                        ++out
                        verify(!Harness.accessible(item).showing, what + "is out of view but reported showing")
                    } else if (inView >= Math.min(item.height, item.width)) {
                        verify(Harness.accessible(item).showing, what + "is in view but not reported showing")
                    }
                }
            }
            verify(out > 0, "nothing is out of view")
        }

        // The cases met: the caller ID panel and its title scrolled out above the view at 480 ×
        // 720 in French, the volume row under the pinned Hang up strip at 480 × 480 with the
        // keypad open.
        function test_casesMet() {
            let win = open({ page: settingsPage, size: [480, 720], language: "fr", view: "settingsScroller" })
            let flick = flickableOf(win.page, "settingsScroller")
            scrollTo(win, flick, "bottom")
            const panel = child(win.page, "callerIdSection")
            const title = child(panel, "sectionTitle")
            compare(Harness.accessible(panel).name, "Identifiant d’appelant")
            compare(Harness.accessible(title).name, "Identifiant d’appelant")
            verify(overlap(title, flick) <= 0, "the caller ID's title is scrolled out")
            verify(!Harness.accessible(title).showing, "the caller ID's title is reported showing")
            verify(Harness.accessible(panel).showing, "the rest of the caller ID panel is in view")
            // Scrolled back up, the delete button is out below.
            scrollTo(win, flick, "top")
            verify(!Harness.accessible(child(win.page, "deleteAccountButton")).showing)

            win = open({ page: callPage, size: [480, 480], language: "en", open: ["keypadBtn"] })
            flick = child(win.page, "callBody")
            scrollTo(win, flick, "top")
            for (const name of ["volumeDownBtn", "volumeUpBtn"]) {
                const button = child(win.page, name)
                verify(overlap(button, flick) <= 0, name + " is under the strip")
                verify(!Harness.accessible(button).showing, name + " is reported showing under the strip")
            }
            verify(Harness.accessible(child(win.page, "hangupBtn")).showing)
        }

        // A Tab to a control under the strip scrolls it in whole, with its ring, and it reads
        // as showing; so does Backtab to one scrolled out above.
        function test_tabIntoView_data() {
            return [
                { tag: "volume down, 480×480 en", size: [480, 480], language: "en", from: "statsBtn",
                  key: Qt.Key_Tab, to: "volumeDownBtn" },
                { tag: "volume up, 480×480 fr", size: [480, 480], language: "fr", from: "volumeDownBtn",
                  key: Qt.Key_Tab, to: "volumeUpBtn" },
                { tag: "volume down, 600×540 fr", size: [600, 540], language: "fr", from: "statsBtn",
                  key: Qt.Key_Tab, to: "volumeDownBtn" },
                { tag: "back to the keypad, 480×480 en", size: [480, 480], language: "en", from: "muteBtn",
                  key: Qt.Key_Backtab, to: "dtmf1", scrolled: "bottom" }
            ]
        }

        function test_tabIntoView(data) {
            // English in the light look, French in the dark one: both get shot.
            Theme.mode = data.language === "fr" ? "dark" : "light"
            const win = open({ page: callPage, size: data.size, language: data.language, open: ["keypadBtn"] })
            const flick = child(win.page, "callBody")
            win.requestActivate()
            tryVerify(() => win.active, 5000, "the window is active")
            const from = child(win.page, data.from)
            from.forceActiveFocus(Qt.TabFocusReason)
            scrollTo(win, flick, data.scrolled || "top")
            const target = child(win.page, data.to)
            verify(!Harness.accessible(target).showing, data.to + " starts out of view")
            keyClick(data.key)
            verify(target.activeFocus, "the focus is on " + win.activeFocusItem)
            settle(win)
            compare(Harness.focusFault(win), "")
            verify(findChild(target, "focusMark").visible, "the ring shows")
            compare(cutBy(ringOf(target), flick), "")
            verify(Harness.accessible(target).showing)
            verify(Harness.screenshot(win.contentItem, "tab-" + data.to + "-" + data.size.join("x")) !== "")
        }

        // The part of the item with the focus that must show: its ring when it draws one.
        function ringOf(item) {
            const mark = findChild(item, "focusMark")
            return mark && mark.visible ? mark : item
        }

        // Where the ring (or the control) is cut by the view's edge; empty when it shows whole.
        function cutBy(item, flick) {
            const box = item.mapToItem(flick, 0, 0, item.width, item.height)
            if (box.y < 0 || box.y + box.height > flick.height)
                return item + " spans " + Math.round(box.y) + ".." + Math.round(box.y + box.height)
                        + " in a view of " + flick.height
            return ""
        }

        function insideOf(item, root) {
            for (let it = item; it; it = it.parent) {
                if (it === root)
                    return true
            }
            return false
        }

        function test_ringsInView_data() {
            return test_scrolledOut_data()
        }

        // Tab goes round every scrolling page: each control it reaches inside the view shows
        // whole with its ring, at the ends of the scroll too.
        function test_ringsInView(data) {
            const win = open(data)
            const flick = flickableOf(win.page, data.view)
            win.requestActivate()
            tryVerify(() => win.active, 5000, "the window is active")
            win.page.forceActiveFocus(Qt.TabFocusReason)
            const seen = []
            for (let step = 0; step < 40; ++step) {
                keyClick(Qt.Key_Tab)
                const item = win.activeFocusItem
                if (!item || seen.indexOf(item) >= 0)
                    break
                seen.push(item)
                if (!insideOf(item, flick.contentItem))
                    continue
                settle(win)
                compare(cutBy(ringOf(item), flick), "", "Tab " + (step + 1))
            }
            verify(seen.length > 2, "Tab reached " + seen.length + " controls")
        }
    }
}
