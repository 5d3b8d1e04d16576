import QtQml

// The members of a SipCall the in-call screen reads and calls, with what each call did.
QtObject {
    property int state: 1
    property string remoteUri: "sip:0033612345678@rig.test"
    property int durationSec: 0
    property bool muted: false
    property bool onHold: false
    property int holdFailure: 0
    property int volume: 100
    property string codec: ""
    property int jitterMs: 0
    property int rttMs: 0
    property real packetLossPercent: 0
    property int qualityScore: 5
    property int noMediaSec: 0
    readonly property int mediaTimeoutSec: 30
    property bool askingFarEnd: false
    property bool answerResult: true
    // What setMuted answers: false leaves the microphone as it was.
    property bool muteResult: true
    property int answers: 0
    property int hangups: 0
    property int holds: 0
    property int resumes: 0
    property var dtmf: []

    function answer() {
        answers += 1
        return answerResult
    }
    function hangup() {
        hangups += 1
        return true
    }
    function hold() {
        holds += 1
        onHold = true
        return true
    }
    function resume() {
        resumes += 1
        onHold = false
        return true
    }
    function setMuted(value) {
        if (muteResult)
            muted = value
        return muteResult
    }
    function adjustVolume(delta) {
        volume = Math.max(0, Math.min(200, volume + delta))
        return true
    }
    function sendDtmf(digits) {
        dtmf = dtmf.concat([digits])
        return state === 4
    }
}
