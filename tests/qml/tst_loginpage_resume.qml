import QtQuick
import QtTest
import Zentaloop

// The sign-in page at a start whose stored session could not be resumed: the e-mail is filled
// in, the reason shows, and the user only has to type the password.
Rectangle {
    id: stage

    width: 720
    height: 720
    // The window's own colour and the palette its controls inherit.
    color: Theme.background
    palette.window: Theme.background
    palette.windowText: Theme.text
    palette.base: Theme.surface
    palette.text: Theme.text
    palette.button: Theme.surface
    palette.buttonText: Theme.text
    palette.highlight: Theme.primary
    palette.highlightedText: "white"
    palette.mid: Theme.divider
    palette.midlight: Theme.divider

    QtObject {
        id: fakeAuth

        // AuthVM::State: Idle = 0.
        property int state: 0
        property string errorMessage: ""
        property string sipStatusText: ""
        property var logins: []

        function login(email, password) {
            logins = logins.concat([email])
        }
    }

    Component {
        id: pageComponent

        LoginPage {
            width: stage.width
            height: stage.height
        }
    }

    TestCase {
        id: test

        name: "LoginPageResume"
        when: windowShown

        function child(page, name) {
            const item = findChild(page, name)
            verify(item, "no item " + name)
            return item
        }

        function initTestCase() {
            App.auth = fakeAuth
        }

        function init() {
            Theme.mode = "light"
            Harness.setLanguage("en")
            fakeAuth.logins = []
        }

        function test_unresumedSession_data() {
            return [
                { tag: "stored session not resumed", email: "anna@zentaloop.test",
                  error: "Your saved sign-in is incomplete. Please sign in again." },
                { tag: "nothing stored", email: "", error: "" }
            ]
        }

        function test_unresumedSession(data) {
            App.session.unresumedEmail = data.email
            fakeAuth.errorMessage = data.error
            const page = createTemporaryObject(pageComponent, stage)
            verify(page)
            compare(child(page, "emailField").text, data.email)
            compare(child(page, "errorLine").visible, data.error !== "")
            compare(child(page, "errorLine").text, data.error)
            child(page, "passwordField").text = "pw"
            mouseClick(child(page, "signInBtn"))
            compare(fakeAuth.logins, data.email !== "" ? [data.email] : [])
        }

        // A resumed session that the service refuses later: the page, there since the start,
        // takes its e-mail then.
        function test_refusedLaterFillsTheEmail() {
            App.session.unresumedEmail = ""
            const page = createTemporaryObject(pageComponent, stage)
            compare(child(page, "emailField").text, "")
            App.session.unresumedEmail = "anna@zentaloop.test"
            App.session.changed()
            compare(child(page, "emailField").text, "anna@zentaloop.test")
        }

        function test_screenshots_data() {
            return [
                { tag: "light", mode: "light", language: "en",
                  error: "Your saved sign-in could not be read on this computer (its key file is missing or damaged). Please sign in again." },
                { tag: "dark", mode: "dark", language: "en",
                  error: "Your saved sign-in could not be read on this computer (its key file is missing or damaged). Please sign in again." },
                { tag: "french", mode: "light", language: "fr",
                  error: "Votre connexion enregistrée n’a pas pu être lue sur cet ordinateur (son fichier de clé est absent ou endommagé). Veuillez vous reconnecter." },
                { tag: "refused, dark", mode: "dark", language: "en",
                  error: "The service no longer accepts the password saved on this computer (it may have been changed). Please sign in again." },
                { tag: "refused, french", mode: "light", language: "fr",
                  error: "Le service n’accepte plus le mot de passe enregistré sur cet ordinateur (il a peut-être été modifié). Veuillez vous reconnecter." }
            ]
        }

        function test_screenshots(data) {
            Theme.mode = data.mode
            Harness.setLanguage(data.language)
            App.session.unresumedEmail = "anna@zentaloop.test"
            fakeAuth.errorMessage = data.error
            const page = createTemporaryObject(pageComponent, stage)
            verify(Harness.waitForFrame(page))
            verify(Harness.screenshot(page, "unresumed") !== "")
        }
    }
}
