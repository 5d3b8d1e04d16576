import QtQuick
import QtTest
import Zentaloop

// The contacts page telling what became of a damaged contacts file: shown with the page, told
// once, closed by the user or by leaving the page.
PageStage {
    id: stage

    // The members of the contacts model the page reads and calls.
    ListModel {
        id: fakeContacts

        property int total: 0
        property bool loading: false
        property string lastError: ""
        property string permissionState: "unsupported"
        readonly property bool importOnly: true
        property string filterText: ""
        property string cacheNotice: ""

        function reload() {
        }
        function dismissCacheNotice() {
            cacheNotice = ""
        }
        function requestPermission() {
        }
        function importVCard(fileUrl) {
            return false
        }
        function removeContact(index) {
            return false
        }
        function contactAt(index) {
            return ({})
        }
        function displayNameFor(phone) {
            return ""
        }
    }

    Component {
        id: pageComponent

        ContactsPage {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test

        readonly property string notice: "Your saved contacts could not be read whole. Contacts recovered: 2. The damaged file was kept as /home/anna/.local/share/Zentaloop/zentaloop-desktop/contacts-cache.damaged-20260515-101500.json."

        function child(page, name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        name: "ContactsPageNotice"
        when: windowShown

        function initTestCase() {
            App.contacts = fakeContacts
        }

        function init() {
            Theme.mode = "light"
            Harness.setLanguage("en")
            fakeContacts.cacheNotice = notice
        }

        function test_closedByTheUser() {
            const page = createTemporaryObject(pageComponent, stage)
            verify(child(page, "cacheNotice").visible)
            compare(child(page, "cacheNoticeText").text, notice)
            mouseClick(child(page, "dismissCacheNotice"))
            compare(fakeContacts.cacheNotice, "")
            verify(!child(page, "cacheNotice").visible)
        }

        function test_toldOnce() {
            const page = createTemporaryObject(pageComponent, stage)
            verify(child(page, "cacheNotice").visible)
            page.visible = false
            compare(fakeContacts.cacheNotice, "")
            page.visible = true
            verify(!child(page, "cacheNotice").visible)
        }

        // A notice that comes while the page is hidden waits for the page to show.
        function test_waitsForThePage() {
            const page = createTemporaryObject(pageComponent, stage, { visible: false })
            fakeContacts.cacheNotice = ""

            page.visible = false
            fakeContacts.cacheNotice = notice
            page.visible = true
            verify(child(page, "cacheNotice").visible)
            compare(fakeContacts.cacheNotice, notice)
        }

        function test_screenshots_data() {
            return [
                { tag: "light", mode: "light", language: "en" },
                { tag: "dark", mode: "dark", language: "en" },
                { tag: "french", mode: "light", language: "fr" }
            ]
        }

        function test_screenshots(data) {
            Theme.mode = data.mode
            Harness.setLanguage(data.language)
            const page = createTemporaryObject(pageComponent, stage)
            verify(Harness.waitForFrame(page))
            verify(Harness.screenshot(page, "damaged-cache") !== "")
        }
    }
}
