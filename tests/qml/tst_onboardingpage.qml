import QtQuick
import QtTest
import Zentaloop

// The introduction: its slide navigation by every control, Escape, the slides' looks, and that
// it keeps the pointer and the keyboard from the pages beneath it.
Item {
    id: stage

    width: 720
    height: 720

    Component {
        id: pageComponent

        OnboardingPage {
            width: stage.width
            height: stage.height
        }
    }

    Component {
        id: spyComponent

        SignalSpy {
            signalName: "completed"
        }
    }

    Component {
        id: coveredComponent

        // A page with a button and a field under the introduction, as the window stacks them.
        Item {
            property alias intro: intro
            property alias button: button
            property alias field: field
            property int clicks: 0

            Rectangle {
                id: button

                anchors.fill: parent

                MouseArea {
                    anchors.fill: parent

                    onClicked: parent.parent.clicks += 1
                }
            }
            TextInput {
                id: field

                width: 200
                height: 30
            }
            OnboardingPage {
                id: intro

                anchors.fill: parent
                z: 800
                visible: false
            }
        }
    }

    TabChain {
        id: chain
    }

    TestCase {
        id: test

        property var page
        property var spy

        name: "OnboardingPage"
        when: windowShown

        function child(name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        // Waits until the swipe view has settled on the slide.
        function settleOn(index) {
            tryCompare(child("swipe"), "currentIndex", index)
            tryVerify(() => child("swipe").contentItem.moving === false)
        }

        function init() {
            Theme.mode = "light"
            Harness.setLanguage("en")
            page = createTemporaryObject(pageComponent, stage)
            spy = createTemporaryObject(spyComponent, test, { target: page })
        }

        function test_controlsPerSlide_data() {
            return [
                { tag: "slide 1", index: 0, skip: true, back: false, main: "Next", wide: 1 },
                { tag: "slide 2", index: 1, skip: true, back: true, main: "Next", wide: 2 },
                { tag: "slide 3", index: 2, skip: true, back: true, main: "Next", wide: 3 },
                { tag: "slide 4", index: 3, skip: false, back: true, main: "Get started", wide: 4 }
            ]
        }

        function test_controlsPerSlide(data) {
            for (let i = 0; i < data.index; ++i)
                mouseClick(child("nextBtn"))
            settleOn(data.index)
            compare(child("skipBtn").visible, data.skip)
            compare(child("backBtn").visible, data.back)
            compare(child("nextBtn").text, data.main)
            for (let n = 1; n <= 4; ++n) {
                const dot = child("dot" + n)
                tryCompare(dot, "width", n === data.wide ? 22 : 8)
                verify(Qt.colorEqual(dot.color, n === data.wide ? Theme.primary : Theme.divider))
            }
            const main = child("nextBtn")
            compare(main.mapToItem(page, main.width, 0).x, page.width - Theme.spacingL)
        }

        function test_dotsAndBack() {
            mouseClick(child("dot4"))
            settleOn(3)
            mouseClick(child("backBtn"))
            settleOn(2)
            mouseClick(child("dot1"))
            settleOn(0)
            compare(spy.count, 0)
        }

        function test_completion_data() {
            return [
                { tag: "skip", slide: 0, act: "skip" },
                { tag: "get started", slide: 3, act: "main" },
                { tag: "escape on slide 1", slide: 0, act: "escape" },
                { tag: "escape on slide 3", slide: 2, act: "escape" }
            ]
        }

        function test_completion(data) {
            mouseClick(child("dot" + (data.slide + 1)))
            settleOn(data.slide)
            if (data.act === "skip")
                mouseClick(child("skipBtn"))
            else if (data.act === "main")
                mouseClick(child("nextBtn"))
            else
                keyClick(Qt.Key_Escape)
            compare(spy.count, 1)
            verify(page.visible)
            keyClick(Qt.Key_Escape)
            compare(spy.count, 2)
        }

        // Left and Right page through the slides from the page or any of its buttons, never past
        // either end; Tab reaches every button of the slide and Space presses it.
        function test_keyboard() {
            // The slides' main action has the keyboard, so a screen reader has a control to say.
            verify(child("nextBtn").activeFocus, "Next has the keyboard")
            keyClick(Qt.Key_Right)
            settleOn(1)
            compare(chain.namesReached(test, page, 4).sort(), ["backBtn", "nextBtn", "skipBtn"])
            child("nextBtn").forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(child("nextBtn"), "focusMark").visible)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            settleOn(3)
            keyClick(Qt.Key_Left)
            settleOn(2)
            keyClick(Qt.Key_Space)
            settleOn(3)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            settleOn(0)
            compare(spy.count, 0)
        }

        function test_swipe() {
            const swipe = child("swipe")
            mouseDrag(swipe, swipe.width * 0.8, swipe.height / 2, -swipe.width * 0.6, 0)
            settleOn(1)
            compare(spy.count, 0)
        }

        function test_slideLooks_data() {
            return [
                { tag: "slide 1", index: 0, accent: Theme.primary, icon: "phone-fill" },
                { tag: "slide 2", index: 1, accent: Theme.accentGreen, icon: "globe" },
                { tag: "slide 3", index: 2, accent: Theme.accentOrange, icon: "gift" },
                { tag: "slide 4", index: 3, accent: Theme.primary, icon: "check" }
            ]
        }

        function test_slideLooks(data) {
            const slide = page.slides[data.index]
            compare(slide.icon, data.icon)
            verify(Qt.colorEqual(slide.accent, data.accent))
            const disc = findChild(page, "disc" + (data.index + 1))
            verify(disc)
            compare(disc.color.a.toFixed(2), "0.12")
            verify(Qt.colorEqual(Qt.rgba(disc.color.r, disc.color.g, disc.color.b, 1), data.accent))
            const icon = findChild(disc, "slideIcon")
            compare(icon.name, data.icon)
            verify(Qt.colorEqual(icon.color, data.accent))
        }

        function test_shieldsWhatLiesBeneath() {
            const covered = createTemporaryObject(coveredComponent, stage,
                                                  { width: stage.width, height: stage.height })
            covered.field.forceActiveFocus()
            covered.intro.visible = true
            verify(chain.inside(covered.intro, covered.intro.Window.activeFocusItem),
                   "the introduction has the keyboard")
            mouseClick(covered, stage.width / 2, stage.height * 0.9 - 100)
            mouseClick(covered, 5, 5)
            mouseWheel(covered, 100, 100, 0, -120)
            keyClick(Qt.Key_A)
            compare(covered.clicks, 0)
            compare(covered.field.text, "")
        }

        function test_replayStartsOnTheFirstSlide() {
            mouseClick(child("dot4"))
            settleOn(3)
            page.visible = false
            page.visible = true
            settleOn(0)
            verify(child("nextBtn").activeFocus, "Next has the keyboard")
            keyClick(Qt.Key_Escape)
            compare(spy.count, 1)
        }

        function test_french() {
            Harness.setLanguage("fr")
            compare(page.slides[0].title, "Bienvenue sur Zentaloop")
            compare(child("skipBtn").text, "Passer")
            compare(child("nextBtn").text, "Suivant")
            mouseClick(child("dot4"))
            settleOn(3)
            compare(child("nextBtn").text, "Commencer")
            compare(child("backBtn").text, "Retour")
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
            for (let i = 0; i < 4; ++i) {
                mouseClick(child("dot" + (i + 1)))
                settleOn(i)
                wait(Theme.animMedium * 2)
                verify(Harness.screenshot(page, "slide" + (i + 1)) !== "")
            }
        }
    }
}
