import QtQml

// A stand-in for the composition root with the members the window's components read. Every
// member is writable, so a test sets the state it needs, and a test may replace a whole view
// model with a QtObject of its own (App.sms = myFakeSms) before it creates the page under test.
QtObject {
    property string version: "0.1.0"

    property QtObject session: QtObject {
        property string email: ""
        property bool authenticated: email !== ""
        property string displayName: ""
        property string sipUsername: ""
        property string sipDomain: ""
        property string callerId: ""
        property real balance: 0
        property string currency: ""
        property string unresumedEmail: ""

        signal changed()
    }

    property QtObject sessionScope: QtObject {
        signal anotherAccountSignedIn()
    }

    property QtObject auth: QtObject {
        // AuthVM::State: Idle = 0, Authenticating = 1, Registering = 2, Registered = 3,
        // Failed = 4, SigningUp = 5.
        property int state: 0
        property string errorMessage: ""
        property string typedPassword: ""
        property int logoutCalls: 0

        signal registrationCompleted()

        function logout() {
            logoutCalls += 1;
        }
    }

    property QtObject call: QtObject {
        property string callError: ""
        property string unavailableReason: ""
        property string typedNumber: ""
        property QtObject currentCall: null
        property var placedCalls: []

        function placeCall(number) {
            placedCalls = placedCalls.concat([number]);
            return true;
        }
    }

    property QtObject passwordReset: QtObject {
        property bool passwordResetBusy: false
        property string typedCode: ""

        signal passwordResetSent(bool ok, string message)
        signal passwordResetChoices(string maskedEmail, string maskedPhone)
        signal passwordResetCodeSent(bool ok, string message)
        signal passwordResetCodeUnconfirmed(string message)
        signal passwordResetVerified(bool ok, string message)
        signal passwordResetLoginReady(string email, string tempPassword)

        function cancelPasswordReset() {
        }
    }

    property QtObject balance: QtObject {
        property string formatted: ""
        // BalanceVM::ColorStatus: Green = 0, Orange = 1, Red = 2.
        property int colorStatus: 0
    }

    property QtObject api: QtObject {
        property int inFlightCount: 0
        property bool busy: inFlightCount > 0
    }

    property QtObject network: QtObject {
        property bool online: true
        property bool bannerOnScreen: false
    }

    property QtObject buyCredit: QtObject {
        property int requests: 0
        property string lastError: ""
        property string paymentUrl: ""
        property string unopenedUrl: ""

        signal creditUrlReady(string url)

        function requestCreditUrl() {
            requests += 1;
        }
    }

    property QtObject unconfirmed: QtObject {
        property string signOutNotice: ""
    }

    property QtObject pushedPopup: QtObject {
        property string title: ""
        property string text: ""
        property bool unread: false

        function dismiss() {
            unread = false;
        }
    }

    // The harness's own language switcher (a real I18nController).
    property QtObject i18n: null

    // Left empty: a test that needs one hands in its own fake.
    property QtObject contacts: null
    property QtObject price: null
    property QtObject sip: null
}
