// The SIP stack's pure rules: log levels and redaction, codec priorities, proxy text, the
// registration and call state mappings, volume, the statistics' loss and quality score, what a
// call's receive window makes of the stack's counters, when a far end counts as gone, and this
// side's hold as the stack reports it.
#include "sip/FarEndWatch.h"
#include "sip/HoldTracker.h"
#include "sip/SipAccount.h"
#include "sip/SipCall.h"
#include "sip/SipEndpoint.h"
#include "sip/SipLogFilter.h"
#include "sip/ReceiveWindow.h"
#include "sip/TurnClock.h"
#include "sip/ReceivedInvites.h"

#include <QtTest>

using namespace ztl;

// Data-driven Qt Test suite: each `_data` slot adds named rows, and QtTest runs the slot of the
// same name once per row, reading the columns by the names and types given to addColumn. No state
// is kept between slots; every case builds its own objects.
class TestSipRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect the digits 0 to 5 to set both the file and the console level to that number.
    // Anything else leaves the file at 3 and the console at kSilent: a number above 5, a negative
    // one, a word, empty text, or hex.
    void logLevels_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("file");
        QTest::addColumn<int>("console");
        QTest::newRow("5") << QByteArray("5") << 5 << 5;
        QTest::newRow("0") << QByteArray("0") << 0 << 0;
        QTest::newRow("4") << QByteArray("4") << 4 << 4;
        // Unset or not a level: the stack's warnings go to its log alone.
        const int silent = SipLogFilter::kSilent;
        // "6" is one past the highest accepted level, so it falls back like any unreadable value.
        QTest::newRow("6") << QByteArray("6") << 3 << silent;
        QTest::newRow("-1") << QByteArray("-1") << 3 << silent;
        QTest::newRow("word") << QByteArray("verbose") << 3 << silent;
        QTest::newRow("empty") << QByteArray("") << 3 << silent;
        QTest::newRow("hex") << QByteArray("0x4") << 3 << silent;
    }
    void logLevels()
    {
        QFETCH(QByteArray, value);
        // fromEnvironment takes raw bytes rather than a number, so rows can hand it text such as
        // "verbose" or "0x4" unparsed.
        const SipLogFilter::Levels levels = SipLogFilter::fromEnvironment(value);
        QFETCH(int, file);
        QFETCH(int, console);
        QCOMPARE(levels.file, file);
        QCOMPARE(levels.console, console);
    }

    void logCleaning_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");
        // A dump as the rows expect the stack to log it: a summary line naming channel, peer and
        // size, then a SIP request with a Proxy-Authorization digest and an SDP crypto line. The
        // same text is cleaned at two levels.
        const QString invite = QStringLiteral(
            "channel [0x1]: message sent to [tls://127.0.0.1:5071], size: [900] bytes\n"
            "INVITE sip:1001@rig.test SIP/2.0\r\n"
            "Proxy-Authorization: Digest username=\"1000\", response=\"0123abcd\"\r\n"
            "\r\n"
            "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:c2VjcmV0a2V5c2VjcmV0a2V5c2VjcmV0a2V5|2^31\r\n");
        // At level 3 only the summary line stays; the newline after it and the whole message are
        // dropped.
        QTest::newRow("level 3 keeps the summary line only")
            << invite << 3
            << QStringLiteral("channel [0x1]: message sent to [tls://127.0.0.1:5071], size: [900] bytes");
        // At level 5 the message stays, but the whole value of the authorization header becomes
        // <redacted>. Only the key after "inline:" is masked, and the "|2^31" after it is kept.
        // The input's final "\r\n" is absent from the expected text.
        QTest::newRow("level 5 keeps the message, masks key and digest")
            << invite << 5
            << QStringLiteral(
                   "channel [0x1]: message sent to [tls://127.0.0.1:5071], size: [900] bytes\n"
                   "INVITE sip:1001@rig.test SIP/2.0\r\n"
                   "Proxy-Authorization: <redacted>\r\n"
                   "\r\n"
                   "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:<redacted>|2^31");
        // Header names match without regard to case, and level 4 already keeps the message, so
        // masking applies there too.
        QTest::newRow("lower-case header")
            << QStringLiteral("x\nauthorization: Digest response=\"ff\"") << 4
            << QStringLiteral("x\nauthorization: <redacted>");
        // WWW-Authenticate carries the server's challenge, not an answer to it, so it is kept word
        // for word even at level 5.
        QTest::newRow("challenge is not a secret")
            << QStringLiteral("x\nWWW-Authenticate: Digest realm=\"rig.test\"") << 5
            << QStringLiteral("x\nWWW-Authenticate: Digest realm=\"rig.test\"");
        // A crypto line with no summary line before it is still masked at level 3, so masking does
        // not rest on the dump's form.
        QTest::newRow("key in a one-line message")
            << QStringLiteral("remote a=crypto:2 AES_CM_128_HMAC_SHA1_32 inline:QUJDREVGRw==") << 3
            << QStringLiteral("remote a=crypto:2 AES_CM_128_HMAC_SHA1_32 inline:<redacted>");
        // The other spellings of key material the stack prints, as it prints them.
        QTest::newRow("chosen crypto line names its master key")
            << QStringLiteral("Found crypto algorithm matching tag 1: algorithm 1 master key "
                              "KmHgu34z4gpp2XQQTcMLSxSAFLXDDrNfw40K8t6g")
            << 3
            << QStringLiteral("Found crypto algorithm matching tag 1: algorithm 1 master key <redacted>");
        // These keys are masked at level 1 as well as level 3; the key after "master key " is
        // replaced up to the end of the line, slashes, plus signs and "=" padding included.
        QTest::newRow("unusable crypto line names its master key")
            << QStringLiteral("Unable to create parameters for crypto attribute with tag 4 and "
                              "master key P4YlJEL/XXiJa/xAEi6g2O1xfFMaKjy0+0znIUJlujJlaJnj44X4HWgnwROt6w==")
            << 1
            << QStringLiteral("Unable to create parameters for crypto attribute with tag 4 and "
                              "master key <redacted>");
        // Only the key, written as its first and last byte around "..", is replaced; the
        // stream-sessions pointer after it stays.
        QTest::newRow("first and last byte of a stream key")
            << QStringLiteral("media_stream_set_srtcp_recv_key(): key f1..27 stream sessions is "
                              "[0x55e58b0c5558]")
            << 3
            << QStringLiteral("media_stream_set_srtcp_recv_key(): key <redacted> stream sessions "
                              "is [0x55e58b0c5558]");
        // When the attribute could not be parsed, everything after "argument value " is masked,
        // the suite name with it.
        QTest::newRow("crypto attribute that could not be parsed")
            << QStringLiteral("Unable to extract crypto key informations from crypto argument value "
                              "1 AES_CM_128_HMAC_SHA1_80 c2VjcmV0a2V5c2VjcmV0a2V5")
            << 1
            << QStringLiteral("Unable to extract crypto key informations from crypto argument "
                              "value <redacted>");
        // A suite name without a key comes back unchanged, the trailing space included.
        QTest::newRow("a suite without a key stays readable")
            << QStringLiteral("Configured srtp crypto suite: AES_CM_128_HMAC_SHA1_80 ") << 3
            << QStringLiteral("Configured srtp crypto suite: AES_CM_128_HMAC_SHA1_80 ");
    }
    void logCleaning()
    {
        QFETCH(QString, message);
        QFETCH(int, level);
        QFETCH(QString, expected);
        // clean() is static and takes the whole logged text and a level; each row gives the exact
        // string expected back.
        QCOMPARE(SipLogFilter::clean(message, level), expected);
    }

    // A read may end anywhere in a message, and the stack's log keeps only part of a long read
    // and nothing of a short one: a read that does not begin a message has the piece of a line
    // it begins with masked, whatever came before it.
    void readsCutInAMessageAreMasked_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("expected");
        // The read opens inside a crypto key: everything up to the first "\r\n" is masked, the
        // lifetime suffix included, and the next line is kept.
        QTest::newRow("a key first") << "c2VjcmV0a2V5c2Vj|2^31\r\na=rtcp-mux"
                                     << "<redacted>\r\na=rtcp-mux";
        // A stub of the label ("ine:") does not help: the whole first piece is masked, not just
        // the text after it.
        QTest::newRow("the rest of a crypto label") << "ine:c2VjcmV0 x\r\nm=audio"
                                                    << "<redacted>\r\nm=audio";
        // Remains of a quoted digest answer are masked the same way, though no header name is left
        // to show what they were.
        QTest::newRow("the rest of a digest answer")
            << "cd\", algorithm=MD5\r\nTo: <sip:1000@h>" << "<redacted>\r\nTo: <sip:1000@h>";
        // "v=0" is harmless, but the first piece is masked anyway because the read does not begin
        // a message; the crypto line further on is then masked by its own rule.
        QTest::newRow("a key on a whole line further on")
            << "v=0\r\na=crypto:1 X inline:c2Vj\r\nm=audio"
            << "<redacted>\r\na=crypto:1 X inline:<redacted>\r\nm=audio";
        // A read that opens with a request line begins a message, so nothing in it is masked.
        QTest::newRow("a request begins") << "INVITE sip:1000@h SIP/2.0\r\nTo: <sip:1000@h>"
                                          << "INVITE sip:1000@h SIP/2.0\r\nTo: <sip:1000@h>";
        // Empty keep-alive lines before a status line still count as the start of a message.
        QTest::newRow("a response after a keep-alive") << "\r\n\r\nSIP/2.0 200 OK\r\nTo: x"
                                                       << "\r\n\r\nSIP/2.0 200 OK\r\nTo: x";
    }
    void readsCutInAMessageAreMasked()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, expected);
        // The byte count in the header is the QString length, equal to the byte count for these
        // ASCII rows.
        const QString header =
            QStringLiteral("channel [0x1]: received [%1] new bytes from [TCP://h:5070]:\n").arg(bytes.size());
        // At level 5 the header line passes unchanged and only the read's bytes are cleaned.
        QCOMPARE(SipLogFilter::clean(header + bytes, 5), header + expected);
        // At level 3 the read's bytes go entirely, and with them the newline ending the header,
        // hence trimmed().
        QCOMPARE(SipLogFilter::clean(header + bytes, 3), header.trimmed());
    }

    // Matching is case-sensitive: "GSM" gets 80 and "gsm" 50, the same as iLBC and mono L16. Speex
    // gets 100 at both clock rates, and L16 with two channels gets 0.
    void codecPriorities_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("priority");
        QTest::newRow("opus") << QByteArray("opus/48000/2") << 255;
        QTest::newRow("PCMA") << QByteArray("PCMA/8000/1") << 200;
        QTest::newRow("PCMU") << QByteArray("PCMU/8000/1") << 200;
        QTest::newRow("G722") << QByteArray("G722/8000/1") << 180;
        QTest::newRow("speex 8k") << QByteArray("speex/8000/1") << 100;
        QTest::newRow("speex 32k") << QByteArray("speex/32000/1") << 100;
        QTest::newRow("GSM") << QByteArray("GSM/8000/1") << 80;
        QTest::newRow("gsm lower case") << QByteArray("gsm/8000/1") << 50;
        QTest::newRow("iLBC") << QByteArray("iLBC/8000/1") << 50;
        QTest::newRow("L16 mono") << QByteArray("L16/44100/1") << 50;
        QTest::newRow("L16 stereo stays off") << QByteArray("L16/44100/2") << 0;
    }
    void codecPriorities()
    {
        QFETCH(QByteArray, id);
        QFETCH(int, priority);
        QCOMPARE(SipEndpoint::codecPriority(id), priority);
    }

    // stunHostOnly drops any port and keeps the brackets of an IPv6 address given with a port.
    // turnServer puts port 8000 on the host in place of any port and brackets a bare IPv6 address.
    // For example, "stun.example.net:3478" gives "stun.example.net" and "stun.example.net:8000".
    // An empty setting gives empty text for both.
    void stunAndTurnServers_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QString>("turn");
        QTest::newRow("host name") << "stun.example.net" << "stun.example.net" << "stun.example.net:8000";
        QTest::newRow("with a port") << "127.0.0.1:8000" << "127.0.0.1" << "127.0.0.1:8000";
        QTest::newRow("other port") << "stun.example.net:3478" << "stun.example.net" << "stun.example.net:8000";
        QTest::newRow("IPv6") << "::1" << "::1" << "[::1]:8000";
        QTest::newRow("IPv6 with a port") << "[::1]:3478" << "[::1]" << "[::1]:8000";
        QTest::newRow("empty") << "" << "" << "";
    }
    void stunAndTurnServers()
    {
        QFETCH(QString, setting);
        QFETCH(QString, stun);
        QFETCH(QString, turn);
        QCOMPARE(SipEndpoint::stunHostOnly(setting), stun);
        QCOMPARE(SipEndpoint::turnServer(setting), turn);
    }

    void proxyNormalisation_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<int>("transportBefore");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("transportAfter");
        QTest::newRow("tls scheme") << "tls://h.example:5061" << 1 << "sip:h.example:5061;transport=tls" << 0;
        QTest::newRow("TCP upper case") << "TCP://10.0.0.1:5060" << 0 << "sip:10.0.0.1:5060;transport=tcp" << 1;
        QTest::newRow("udp") << "udp://h.example" << 0 << "sip:h.example" << 2;
        QTest::newRow("sips with params") << "sips:h.example;lr" << 1 << "sip:h.example;transport=tls" << 0;
        QTest::newRow("bare host keeps tcp") << "h.example:5080" << 1 << "sip:h.example:5080;transport=tcp" << 1;
        QTest::newRow("sip keeps transport") << " SIP:h.example;transport=udp " << 0 << "sip:h.example;transport=tls" << 0;
        QTest::newRow("white space only") << "   " << 0 << "" << 0;
    }
    void proxyNormalisation()
    {
        QFETCH(QString, proxy);
        QFETCH(int, transportBefore);
        QFETCH(QString, uri);
        QFETCH(int, transportAfter);
        // The transport starts at the row's value, so each row can check whether the call changed
        // it or left it alone.
        int transport = transportBefore;
        QCOMPARE(SipAccount::normalizeProxyUri(proxy, transport), uri);
        QCOMPARE(transport, transportAfter);
    }

    void identityAndRegistrar()
    {
        SipAccount account;
        account.configure("1000", "pw", "rig.test", "tcp://127.0.0.1:5070", "Ann", 0, 60);
        QVERIFY(account.identityUri().endsWith(";transport=tls>"));
        QCOMPARE(account.registrarUri(), QStringLiteral("sip:rig.test;transport=tls"));

        // A display name is quoted and escaped, never pasted raw into the header.
        SipAccount hostile;
        // The display name holds a quote and a URI of its own. The expected identity wraps the
        // name in quotes and escapes the quote with a backslash, so the embedded URI stays inside
        // the display name and the account's URI follows it.
        hostile.configure("1000", "pw", "rig.test", "", "Eve\" <sip:x@evil.example>", 0, 60);
        const QString identity = hostile.identityUri();
        QVERIFY2(identity.startsWith("\"Eve\\\" <sip:x@evil.example>\" <sip:1000@rig.test"), qPrintable(identity));
    }

    // A 1xx is Registering. A 200 is Registered only while the binding is active and Unregistered
    // once cleared. 4xx, 5xx and 0 (a transport error, per the row name) are Failed, while a 3xx
    // ends Unregistered rather than Failed.
    void registrationStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("state");
        QTest::newRow("100") << 100 << false << int(SipAccount::Registering);
        QTest::newRow("200 active") << 200 << true << int(SipAccount::Registered);
        QTest::newRow("200 cleared") << 200 << false << int(SipAccount::Unregistered);
        QTest::newRow("401") << 401 << false << int(SipAccount::Failed);
        QTest::newRow("403") << 403 << false << int(SipAccount::Failed);
        QTest::newRow("408") << 408 << false << int(SipAccount::Failed);
        QTest::newRow("503") << 503 << false << int(SipAccount::Failed);
        QTest::newRow("0 transport error") << 0 << false << int(SipAccount::Failed);
        QTest::newRow("302") << 302 << false << int(SipAccount::Unregistered);
    }
    void registrationStates()
    {
        QFETCH(int, status);
        QFETCH(bool, active);
        QFETCH(int, state);
        QCOMPARE(int(SipAccount::stateForStatus(status, active)), state);
    }

    void callStates_data()
    {
        // The stack's call states by their numeric value.
        QTest::addColumn<int>("stack");
        QTest::addColumn<int>("state");
        const int calling = SipCall::Calling, ringing = SipCall::Ringing, early = SipCall::EarlyMedia,
                  confirmed = SipCall::Confirmed, gone = SipCall::Disconnected, idle = SipCall::Idle;
        // Each row pairs a stack state's name and number with the state expected, and value 2 has
        // no row. Incoming calls ring. Outgoing ones are Calling until the far end rings, then
        // EarlyMedia. Connected through the pause, update and referral states stays Confirmed, and
        // Error, End and Released are Disconnected.
        const struct { const char* name; int stack; int state; } rows[] = {
            {"Idle", 0, idle}, {"IncomingReceived", 1, ringing}, {"OutgoingInit", 3, calling},
            {"OutgoingProgress", 4, calling}, {"OutgoingRinging", 5, early},
            {"OutgoingEarlyMedia", 6, early}, {"Connected", 7, confirmed},
            {"StreamsRunning", 8, confirmed}, {"Pausing", 9, confirmed}, {"Paused", 10, confirmed},
            {"Resuming", 11, confirmed}, {"Referred", 12, confirmed}, {"Error", 13, gone},
            {"End", 14, gone}, {"PausedByRemote", 15, confirmed}, {"UpdatedByRemote", 16, confirmed},
            {"IncomingEarlyMedia", 17, early}, {"Updating", 18, confirmed}, {"Released", 19, gone},
            {"EarlyUpdatedByRemote", 20, early}, {"EarlyUpdating", 21, early},
        };
        // Rows are named after the stack's states, so a failure names the state that mapped
        // wrongly.
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.stack << row.state;
    }
    void callStates()
    {
        QFETCH(int, stack);
        QFETCH(int, state);
        // stateForStack takes a plain int, so only the numbers listed in the rows are checked.
        QCOMPARE(int(SipCall::stateForStack(stack)), state);
    }

    // clampVolume keeps the range 0 to 200. The expected gains follow 20·log10(percent/100): 200
    // gives +6.0206 dB, 50 gives −6.0206 dB and 1 gives −40 dB. 0 and below give −100 dB, which
    // the row treats as silence, and anything above 200 gives the same as 200.
    void volume_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("clamped");
        QTest::addColumn<float>("gainDb");
        QTest::newRow("250") << 250 << 200 << 6.0206f;
        QTest::newRow("200") << 200 << 200 << 6.0206f;
        QTest::newRow("100") << 100 << 100 << 0.0f;
        QTest::newRow("50") << 50 << 50 << -6.0206f;
        QTest::newRow("1") << 1 << 1 << -40.0f;
        QTest::newRow("0 is silence") << 0 << 0 << -100.0f;
        QTest::newRow("-5") << -5 << 0 << -100.0f;
    }
    void volume()
    {
        QFETCH(int, percent);
        QFETCH(int, clamped);
        QFETCH(float, gainDb);
        QCOMPARE(SipCall::clampVolume(percent), clamped);
        // The gain is compared within 0.001 dB, as the expected values are rounded to four
        // decimals.
        QVERIFY(qAbs(SipCall::gainDbForVolume(percent) - gainDb) < 0.001f);
    }

    // A SipCall with no stack call behind it still keeps a volume: 195 plus 10 clamps to 200, and
    // −5 clamps to 0. The three calls that change it give three volumeChanged signals.
    void volumeWithoutStack()
    {
        SipCall call;
        QSignalSpy spy(&call, &SipCall::volumeChanged);
        QVERIFY(call.setVolume(195));
        QVERIFY(call.adjustVolume(10));
        QCOMPARE(call.volume(), 200);
        QVERIFY(call.setVolume(-5));
        QCOMPARE(call.volume(), 0);
        QCOMPARE(spy.count(), 3);
        // Every other control needs a stack call.
        QVERIFY(!call.answer());
        QVERIFY(!call.hangup());
        QVERIFY(!call.hold());
        QVERIFY(!call.resume());
        QVERIFY(!call.sendDtmf("1"));
        QVERIFY(!call.setMuted(true));
        QVERIFY(!call.transfer("sip:1002@rig.test"));
        QCOMPARE(call.state(), SipCall::Idle);
    }

    // The expected losses follow lost / (received + lost) × 100: 10 lost of 1010 is 0.990099 % and
    // 100 of 1000 is 10 %. With nothing received the loss reads 0 even with 50 lost. A score of 5
    // is best and 1 worst.
    void quality_data()
    {
        QTest::addColumn<quint64>("received");
        QTest::addColumn<quint64>("lost");
        QTest::addColumn<int>("jitter");
        QTest::addColumn<int>("rtt");
        QTest::addColumn<double>("loss");
        QTest::addColumn<int>("score");
        // This row scores 4, where the clean row, with 30 ms jitter and a 150 ms round trip,
        // scores 5.
        QTest::newRow("1% loss, 35 ms, 160 ms") << quint64(1000) << quint64(10) << 35 << 160 << 0.990099 << 4;
        // Exactly 10 % is still inside the band that scores 2.
        QTest::newRow("exactly 10%") << quint64(900) << quint64(100) << 5 << 20 << 10.0 << 2;
        // Between 10 and 15 % lost the call is as bad as it gets: no band in between.
        QTest::newRow("just over 10%") << quint64(8999) << quint64(1001) << 5 << 20 << 10.01 << 1;
        QTest::newRow("12.5%") << quint64(875) << quint64(125) << 5 << 20 << 12.5 << 1;
        QTest::newRow("exactly 15%") << quint64(850) << quint64(150) << 5 << 20 << 15.0 << 1;
        // Jitter up to 100 ms scores 3 here, 101 to 200 ms scores 2, and above 200 ms scores 1. A
        // round trip of 251 ms scores 3 and one of 601 ms scores 1.
        QTest::newRow("jitter 100") << quint64(100) << quint64(0) << 100 << 0 << 0.0 << 3;
        QTest::newRow("jitter 101") << quint64(100) << quint64(0) << 101 << 0 << 0.0 << 2;
        QTest::newRow("jitter 150") << quint64(100) << quint64(0) << 150 << 0 << 0.0 << 2;
        QTest::newRow("jitter 200") << quint64(100) << quint64(0) << 200 << 0 << 0.0 << 2;
        QTest::newRow("jitter 201") << quint64(100) << quint64(0) << 201 << 0 << 0.0 << 1;
        QTest::newRow("rtt 601") << quint64(100) << quint64(0) << 0 << 601 << 0.0 << 1;
        QTest::newRow("rtt 251") << quint64(100) << quint64(0) << 0 << 251 << 0.0 << 3;
        // With nothing received the loss is 0, so the score stays at 5.
        QTest::newRow("nothing received") << quint64(0) << quint64(50) << 1 << 1 << 0.0 << 5;
        QTest::newRow("clean") << quint64(5000) << quint64(0) << 30 << 150 << 0.0 << 5;
    }
    void quality()
    {
        QFETCH(quint64, received);
        QFETCH(quint64, lost);
        QFETCH(int, jitter);
        QFETCH(int, rtt);
        QFETCH(double, loss);
        QFETCH(int, score);
        // The loss is computed once and fed to the score, so both checks see the same figure; the
        // 1e-5 tolerance covers the six-decimal expected values.
        const double fresh = SipCall::lossPercent(received, lost);
        QVERIFY(qAbs(fresh - loss) < 1e-5);
        QCOMPARE(SipCall::qualityScore(fresh, jitter, rtt), score);
    }

    // The stack's turns, written "due@ms/interval" (turned or woken), "rest@ms"; then the time
    // lost to stalls at a moment: only lateness beyond the interval and a slack counts, a stall
    // still under way included, and no time while the stack rests.
    void turnClock_data()
    {
        // The rows show how the slack works. A turn 400 ms late on a 1000 ms interval counts
        // nothing. A turn 5000 ms late on a 20 ms interval counts its whole gap less the interval,
        // 5020 − 20 = 5000, with no slack taken off.
        QTest::addColumn<QString>("turns");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("stalled");
        QTest::newRow("turns on time") << "due@0/20 due@20/20 due@45/1000 due@1050/1000" << qint64(2000) << qint64(0);
        QTest::newRow("a turn late within the slack") << "due@0/1000 due@1400/1000" << qint64(1400) << qint64(0);
        QTest::newRow("the thread busy for 5 s") << "due@0/20 due@5020/20" << qint64(5020) << qint64(5000);
        // No turn follows the one at 0, so the stall is measured up to now: 4020 − 0 − 20 = 4000.
        QTest::newRow("a stall under way") << "due@0/20" << qint64(4020) << qint64(4000);
        // Two stalls, 3020 − 0 − 20 = 3000 and 5060 − 3040 − 20 = 2000, give 5000 in all; the
        // on-time turn between them adds nothing.
        QTest::newRow("two stalls add up") << "due@0/20 due@3020/20 due@3040/20 due@5060/20" << qint64(5060)
                                           << qint64(5000);
        // The rest between 100 and 60000 counts nothing, and the first turn after it is not late.
        QTest::newRow("woken after a long rest") << "due@0/100 rest@100 due@60000/20" << qint64(60020)
                                                 << qint64(0);
        // After the rest the count starts from the turn at 60000; the next comes 3020 ms later,
        // giving 3020 − 20 = 3000.
        QTest::newRow("woken, then the thread busy") << "rest@0 due@60000/20 due@63020/20" << qint64(63020)
                                                     << qint64(3000);
    }
    void turnClock()
    {
        QFETCH(QString, turns);
        QFETCH(qint64, now);
        QFETCH(qint64, stalled);
        TurnClock clock;
        // Each token is either "rest@ms", whose time is not passed to the clock, or
        // "due@ms/interval", where mid(4) drops "due@".
        for (const QString& turn : turns.split(QLatin1Char(' '))) {
            if (turn.startsWith(QLatin1String("rest@"))) {
                clock.rest();
                continue;
            }
            const QStringList f = turn.mid(4).split(QLatin1Char('/'));
            clock.due(f.at(0).toLongLong(), f.at(1).toInt());
        }
        QCOMPARE(clock.stalledMs(now), stalled);
    }

    // Samples of the stack's cumulative counters, one a second unless said otherwise, written
    // "ms:rtp:lost:rtcp"; "restart@ms" starts afresh (the call was held or resumed).
    void receiveWindow_data()
    {
        // lossPercent measures loss back to the sample five seconds before now. msWithoutMedia
        // counts from the last rise of the RTP or RTCP counter, or from the last restart if
        // neither has risen since.
        QTest::addColumn<QString>("samples");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<double>("loss");
        QTest::addColumn<qint64>("withoutMedia");
        QTest::newRow("steady stream")
            << "restart@0 0:0:0:0 1000:50:0:0 2000:100:0:0 3000:150:0:1" << qint64(3000) << 0.0
            << qint64(0);
        // From 0 to 2000: 90 received and 10 lost, so 10 / (90 + 10) = 10 %.
        QTest::newRow("loss over the last seconds")
            << "restart@0 0:0:0:0 1000:45:5:0 2000:90:10:0" << qint64(2000) << 10.0 << qint64(0);
        // The samples from 2000 to 7000 add 250 received and no losses, so the burst before 2000
        // leaves 0 %.
        QTest::newRow("a burst of loss long past is forgotten")
            << "restart@0 0:0:0:0 1000:25:25:0 2000:75:25:0 3000:125:25:0 4000:175:25:0 "
               "5000:225:25:0 6000:275:25:0 7000:325:25:0"
            << qint64(7000) << 0.0 << qint64(0);
        // RTP stopped rising after 1000, so at 2000 it has been 1000 ms without media; one silent
        // second does not yet read as loss.
        QTest::newRow("RTP stopped a second ago")
            << "restart@0 0:0:0:0 1000:50:0:0 2000:50:0:0" << qint64(2000) << 0.0 << qint64(1000);
        // After two silent seconds the loss reads 100 %, although the counters show none lost.
        QTest::newRow("RTP stopped two seconds ago: all lost")
            << "restart@0 0:0:0:0 1000:50:0:0 2000:50:0:0 3000:50:0:0" << qint64(3000) << 100.0
            << qint64(2000);
        // The RTCP rises at 5000 and 9000 count as media: 12000 − 9000 = 3000 ms without it. The
        // loss reads 100 % because RTP has been still since 1000.
        QTest::newRow("RTCP alone keeps the call alive")
            << "restart@0 0:0:0:0 1000:50:0:0 5000:50:0:1 9000:50:0:2 12000:50:0:2" << qint64(12000)
            << 100.0 << qint64(3000);
        // RTP and RTCP both last rose at 1000, so at 31000 that is 30000 ms without media.
        QTest::newRow("nothing at all for 30 s")
            << "restart@0 0:0:0:0 1000:50:0:1 31000:50:0:1" << qint64(31000) << 100.0
            << qint64(30000);
        // Nothing ever rose, so the silence counts from the restart at 0.
        QTest::newRow("never any media since the call connected")
            << "restart@0 0:0:0:0 30000:0:0:0" << qint64(30000) << 100.0 << qint64(30000);
        // The restart at 20000 drops what came before: by 21000 only 1000 ms are without media and
        // there is no loss, though RTP has been still since 1000.
        QTest::newRow("held: silence counts from the resume")
            << "restart@0 0:0:0:0 1000:50:0:0 restart@20000 20000:50:0:0 21000:50:0:0"
            << qint64(21000) << 0.0 << qint64(1000);
        // The RTP counter falling from 100 to 20 reads as a new stream starting over. Its rise
        // from 20 to 70 counts, so the loss stays 0 and the media is current.
        QTest::newRow("a new stream starts its counters again")
            << "restart@0 0:0:0:0 1000:50:0:1 2000:100:0:1 3000:20:0:0 4000:70:0:0" << qint64(4000)
            << 0.0 << qint64(0);
        // The lost count falls from 2 to 1 here; the row expects 0 %, not a negative loss.
        QTest::newRow("duplicates make the stack's loss go back")
            << "restart@0 0:0:2:0 1000:50:1:0" << qint64(1000) << 0.0 << qint64(0);
        // RTCP alone is not audio: the stream still reads as wholly lost, though the far end is
        // there.
        QTest::newRow("RTCP arriving while RTP has stopped: all lost")
            << "restart@0 0:0:0:0 1000:50:0:0 2000:50:0:0 3000:50:0:1 4000:50:0:2" << qint64(4000)
            << 100.0 << qint64(0);
        // The loss covers five seconds back, to the sample.
        QTest::newRow("a burst five seconds back is still counted")
            << "restart@0 0:0:0:0 1000:50:0:0 2000:100:0:0 3000:125:25:0 4000:175:25:0 "
               "5000:225:25:0 6000:275:25:0 7000:325:25:0"
            << qint64(7000) << 10.0 << qint64(0);
        // The sample at 2000 already holds the 25 lost, so the window from 2000 to 7000 sees 250
        // received and none lost: 0 %. When the burst comes after 2000, as in the row before, 225
        // received and 25 lost give 10 %.
        QTest::newRow("a burst just over five seconds back is forgotten")
            << "restart@0 0:0:0:0 1000:50:0:0 2000:75:25:0 3000:125:25:0 4000:175:25:0 "
               "5000:225:25:0 6000:275:25:0 7000:325:25:0"
            << qint64(7000) << 0.0 << qint64(0);
    }
    void receiveWindow()
    {
        QFETCH(QString, samples);
        QFETCH(qint64, now);
        QFETCH(double, loss);
        QFETCH(qint64, withoutMedia);
        ReceiveWindow window;
        for (const QString& sample : samples.split(QLatin1Char(' '))) {
            if (sample.startsWith(QLatin1String("restart@"))) {
                window.restart(sample.mid(8).toLongLong());
                continue;
            }
            // The fields are time, RTP received, lost and RTCP; lost is read as signed because the
            // stack's count can fall.
            const QStringList f = sample.split(QLatin1Char(':'));
            window.add(f.at(0).toLongLong(),
                       {f.at(1).toULongLong(), f.at(2).toLongLong(), f.at(3).toULongLong()});
        }
        // On a mismatch the message prints the loss actually computed.
        QVERIFY2(qAbs(window.lossPercent(now) - loss) < 1e-9,
                 qPrintable(QString::number(window.lossPercent(now))));
        QCOMPARE(window.msWithoutMedia(now), withoutMedia);
        // A silent stream reads as the worst quality at once.
        if (loss == 100.0)
            QCOMPARE(SipCall::qualityScore(window.lossPercent(now), 0, 0), 1);
    }

    // Samples as in receiveWindow, one a second unless said otherwise; "connect@ms", "hold@ms"
    // and "resume@ms" start counting afresh, held or not (as does any new negotiation of the
    // media). Default time-outs: 30 s connected, 60 s held, a quiet spell of 15 s on hold. The
    // verdict: the far end is present, is to be asked at the SIP level, or is gone.
    void farEndWatch_data()
    {
        // silentSec counts whole seconds since RTCP last rose in the current period and stays 0 if
        // none has come in that period. timeoutSec is 30 when connected and 60 when held, and the
        // verdict is gone once silentSec reaches it. Without RTCP in the period, the far end is
        // asked after 30 s without media when connected, or after a 15 s quiet spell when held.
        QTest::addColumn<QString>("samples");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("silent");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("connected, nothing for 29 s")
            << "connect@0 0:0:0:0 1000:50:0:1 30000:50:0:1" << qint64(30000) << 29 << 30 << "present";
        // At 31000 the silence reaches 30 s, equal to the time-out, and the verdict becomes gone.
        QTest::newRow("connected, nothing for 30 s: gone at that second")
            << "connect@0 0:0:0:0 1000:50:0:1 31000:50:0:1" << qint64(31000) << 30 << 30 << "gone";
        // An RTCP rise at 29000 restarts the count: 58000 − 29000 = 29 s, so the far end is
        // present though RTP has been still since 1000.
        QTest::newRow("connected, RTCP alone keeps it")
            << "connect@0 0:0:0:0 1000:50:0:1 29000:50:0:2 58000:50:0:2" << qint64(58000) << 29
            << 30 << "present";
        // Its silence counts towards no end (nothing says that the call will end), until asked.
        QTest::newRow("connected, a far end without RTCP silent for 30 s is asked, not cut")
            << "connect@0 0:0:0:0 1000:50:0:0 31000:50:0:0" << qint64(31000) << 0 << 30 << "ask";
        // 30000 − 1000 = 29 s without media, one second short of the point where the far end is
        // asked.
        QTest::newRow("connected, without RTCP, 29 s of silence")
            << "connect@0 0:0:0:0 1000:50:0:0 30000:50:0:0" << qint64(30000) << 0 << 30 << "present";
        // After the resume at 2000 the counters restart lower and RTCP is 0, so the reports before
        // it count for nothing: silentSec is 0, and 18 s of quiet is under 30.
        QTest::newRow("connected, RTCP only before the media was negotiated again: counts towards no end")
            << "connect@0 0:0:0:0 1000:50:0:2 resume@2000 2000:10:0:0 20000:10:0:0" << qint64(20000)
            << 0 << 30 << "present";
        // While held the time-out is 60 s, and RTCP keeps rising until 55000, so at 58000 it is 3
        // s silent though RTP has been still since 1000.
        QTest::newRow("held, far longer than the connected time-out, RTCP arriving")
            << "connect@0 0:0:0:0 1000:50:0:1 hold@2000 2000:50:0:1 30000:50:0:7 55000:50:0:12 "
               "58000:50:0:12"
            << qint64(58000) << 3 << 60 << "present";
        // RTCP last rose at 3000: 62000 − 3000 = 59 s, one short of the held time-out.
        QTest::newRow("held, reporting, nothing for 59 s")
            << "connect@0 0:0:0:0 hold@2000 2000:50:0:1 3000:50:0:2 62000:50:0:2" << qint64(62000)
            << 59 << 60 << "present";
        // At 63000 the silence is 60 s, equal to the held time-out, so the verdict is gone.
        QTest::newRow("held, reporting, nothing for 60 s: gone at that second")
            << "connect@0 0:0:0:0 hold@2000 2000:50:0:1 3000:50:0:2 63000:50:0:2" << qint64(63000)
            << 60 << 60 << "gone";
        // With no RTCP ever, the quiet spell runs 15 s from the hold at 2000 and ends at 17000;
        // the next row shows it still present at 16000.
        QTest::newRow("held, the far end never sent RTCP: asked after a quiet spell")
            << "connect@0 0:0:0:0 1000:50:0:0 hold@2000 2000:50:0:0 17000:50:0:0"
            << qint64(17000) << 0 << 60 << "ask";
        QTest::newRow("held, without RTCP, before the quiet spell ends")
            << "connect@0 0:0:0:0 1000:50:0:0 hold@2000 2000:50:0:0 16000:50:0:0"
            << qint64(16000) << 0 << 60 << "present";
        // RTCP stood at 3 before the hold and never rose after it, so it counts as none.
        QTest::newRow("held, RTCP only before the hold: asked after a quiet spell")
            << "connect@0 0:0:0:0 1000:50:0:3 hold@2000 2000:50:0:3 17000:50:0:3"
            << qint64(17000) << 0 << 60 << "ask";
        // The counters fall at 2000, so a new stream has begun. Its RTCP stays 0, so the earlier
        // stream's reports are not counted and the far end is asked rather than gone, even at
        // 63000.
        QTest::newRow("RTCP of a stream that was replaced does not count")
            << "connect@0 0:0:0:0 1000:50:0:3 2000:10:0:0 hold@3000 3000:10:0:0 63000:10:0:0"
            << qint64(63000) << 0 << 60 << "ask";
        // The counters drop to 0 at 4000 while held, so the RTCP seen at 2000 no longer counts; by
        // 19000 the far end is asked with silentSec at 0.
        QTest::newRow("held, a stream replaced while held: its old reports do not count")
            << "connect@0 0:0:0:0 hold@1000 1000:50:0:1 2000:50:0:2 4000:0:0:0 19000:0:0:0"
            << qint64(19000) << 0 << 60 << "ask";
        // A second hold at 16500 restarts the quiet spell, so at 30000 only 13.5 s have passed and
        // the far end is present.
        QTest::newRow("answered: the silence counts afresh")
            << "connect@0 0:0:0:0 hold@1000 1000:0:0:0 16000:0:0:0 hold@16500 17000:0:0:0 30000:0:0:0"
            << qint64(30000) << 0 << 60 << "present";
        // The resume at 40000 brings back the 30 s time-out; RTCP rises at 41000, so at 45000
        // silentSec is 4.
        QTest::newRow("resumed: silence counts afresh, with the connected time-out")
            << "connect@0 0:0:0:1 hold@1000 1000:0:0:1 2000:0:0:2 40000:0:0:2 resume@40000 "
               "40000:0:0:2 41000:0:0:3 45000:0:0:3"
            << qint64(45000) << 4 << 30 << "present";
    }
    void farEndWatch()
    {
        QFETCH(QString, samples);
        QFETCH(qint64, now);
        QFETCH(int, silent);
        QFETCH(int, timeout);
        QFETCH(QString, verdict);
        FarEndWatch watch;
        for (const QString& sample : samples.split(QLatin1Char(' '))) {
            // Markers hold an "@" after their first character and samples hold none. A marker
            // starting with "hold" restarts as held; "connect" and "resume" restart as not held.
            const qsizetype at = sample.indexOf(QLatin1Char('@'));
            if (at > 0) {
                watch.restart(sample.mid(at + 1).toLongLong(), sample.startsWith(QLatin1String("hold")));
                continue;
            }
            const QStringList f = sample.split(QLatin1Char(':'));
            watch.add(f.at(0).toLongLong(),
                      {f.at(1).toULongLong(), f.at(2).toLongLong(), f.at(3).toULongLong()});
        }
        using V = FarEndWatch::Verdict;
        const QHash<V, QString> names{{V::Present, "present"}, {V::Ask, "ask"}, {V::Gone, "gone"}};
        QCOMPARE(watch.silentSec(now), silent);
        QCOMPARE(watch.timeoutSec(), timeout);
        // names.value gives an empty string for a verdict missing from the map, which matches no
        // row's word.
        QCOMPARE(names.value(watch.verdict(now)), verdict);
    }

    // "hold", "resume" and "ask" are the requests sent (ask: whether the far end is still
    // there), numbers the stack's call states reported (8 StreamsRunning, 9 Pausing, 10 Paused,
    // 11 Resuming, 14 End, 15 PausedByRemote, 16 UpdatedByRemote, 18 Updating), a "!" after one
    // a report whose last answer was a refusal; "outcomes" are what the reports made of the
    // requests.
    void holdTracker_data()
    {
        // requested() records the request sent. onStackState() returns an outcome only when a
        // report answers the pending request, and None otherwise. onHold() follows this side's
        // hold alone.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<bool>("onHold");
        QTest::newRow("hold accepted") << "hold 9 10" << "held" << true;
        // Pausing (9) alone does not put the call on hold; only Paused (10) confirms it.
        QTest::newRow("on hold only once accepted") << "hold 9" << "" << false;
        QTest::newRow("resume accepted") << "hold 9 10 resume 11 8" << "held resumed" << false;
        QTest::newRow("still held while the resume is on its way")
            << "hold 9 10 resume 11" << "held" << true;
        // Paused reported with a refusal after a resume means the resume failed, so the call stays
        // held.
        QTest::newRow("resume refused: the stack restores the hold")
            << "hold 9 10 resume 11 10!" << "held resume-failed" << true;
        // StreamsRunning with a refusal after a hold request means the hold failed and the call
        // was never held.
        QTest::newRow("hold refused: the stack restores the streams")
            << "hold 9 8!" << "hold-failed" << false;
        // Reports of the far end's holds and updates alone give no outcome and never set onHold.
        QTest::newRow("the far end alone holds") << "16 15 16 8" << "" << false;
        // PausedByRemote answers the resume: this side's hold has ended, though the far end now
        // holds the call.
        QTest::newRow("resumed while the far end still holds")
            << "hold 9 10 resume 11 15" << "held resumed" << false;
        // With only the far end holding, Updating (18) and then StreamsRunning answer the resume.
        QTest::newRow("resume of a call only the far end holds")
            << "15 resume 18 8" << "resumed" << false;
        // A refused resume while only the far end holds gives resume-failed, and onHold was never
        // true.
        QTest::newRow("resume refused while only the far end holds")
            << "15 resume 18 15!" << "resume-failed" << false;
        // StreamsRunning without a refusal while the hold is on its way answers nothing; the later
        // Paused still gives held.
        QTest::newRow("streams running from another re-INVITE while the hold is on its way")
            << "hold 9 8 10" << "held" << true;
        // StreamsRunning reported before Pausing answers nothing; Pausing and then Paused give
        // held.
        QTest::newRow("a report before the hold went out answers nothing")
            << "hold 8 9 10" << "held" << true;
        // The refused PausedByRemote straight after the resume request is not taken as its answer;
        // the later Updating and StreamsRunning are.
        QTest::newRow("a refusal of an earlier request answers nothing")
            << "hold 9 8! resume 15! 18 8" << "hold-failed resumed" << false;
        // End (14) drops the pending hold, so the StreamsRunning after it answers nothing.
        QTest::newRow("a request that ends with the call") << "hold 9 14 8" << "" << false;
        // A request to ask ends as answered whether or not the last answer was a refusal, and the
        // hold stays.
        QTest::newRow("asked on hold, answered") << "hold 9 10 ask 9 10" << "held answered" << true;
        QTest::newRow("asked on hold, refused: answered all the same")
            << "hold 9 10 ask 9 10!" << "held answered" << true;
        // Asking while only the far end holds is answered too, and onHold stays false.
        QTest::newRow("asked while only the far end holds") << "15 ask 18 15" << "answered" << false;
    }
    void holdTracker()
    {
        QFETCH(QString, events);
        QFETCH(QString, outcomes);
        QFETCH(bool, onHold);
        using O = HoldTracker::Outcome;
        using R = HoldTracker::Request;
        const QHash<O, QString> names{{O::Held, "held"},
                                      {O::HoldFailed, "hold-failed"},
                                      {O::Resumed, "resumed"},
                                      {O::ResumeFailed, "resume-failed"},
                                      {O::Answered, "answered"}};
        const QHash<QString, R> requests{{"hold", R::Hold}, {"resume", R::Resume}, {"ask", R::Ask}};
        HoldTracker tracker;
        QStringList seen;
        // event is taken by value so that "!" can be removed before the number is read.
        for (QString event : events.split(QLatin1Char(' '))) {
            if (requests.contains(event)) {
                tracker.requested(requests.value(event));
                continue;
            }
            const bool refused = event.endsWith(QLatin1Char('!'));
            event.remove(QLatin1Char('!'));
            // Only reports that answer a request add an outcome, so the joined list gives the
            // outcomes in order.
            if (const O outcome = tracker.onStackState(event.toInt(), refused); outcome != O::None)
                seen << names.value(outcome);
        }
        QCOMPARE(seen.join(QLatin1Char(' ')), outcomes);
        // onHold is checked once, after the last event.
        QCOMPARE(tracker.onHold(), onHold);
    }

    // How a call the stack reports ended did end, from whether it was hung up here, whether it
    // had connected, and the last SIP answer the stack holds for it.
    void endCauses_data()
    {
        // A call hung up here is EndedHere whatever its status and whether it connected. Otherwise
        // a call that never connected is NeverConnected, even after 408. A connected one is
        // FarEndUnreachable on 408, 477 or 481, and EndedByFarEnd on anything else, 488 and 0
        // included.
        QTest::addColumn<bool>("hungUpHere");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("status");
        QTest::addColumn<SipCall::EndCause>("cause");
        QTest::newRow("hung up, after a hold refused with 488")
            << true << true << 488 << SipCall::EndedHere;
        QTest::newRow("hung up, nothing refused") << true << true << 200 << SipCall::EndedHere;
        QTest::newRow("cancelled here before an answer") << true << false << 487 << SipCall::EndedHere;
        QTest::newRow("the far end hung up after a hold refused with 488")
            << false << true << 488 << SipCall::EndedByFarEnd;
        QTest::newRow("the far end hung up") << false << true << 0 << SipCall::EndedByFarEnd;
        QTest::newRow("481 to a re-INVITE") << false << true << 481 << SipCall::FarEndUnreachable;
        QTest::newRow("408 to a re-INVITE") << false << true << 408 << SipCall::FarEndUnreachable;
        QTest::newRow("477 to a re-INVITE") << false << true << 477 << SipCall::FarEndUnreachable;
        QTest::newRow("refused before it connected") << false << false << 488 << SipCall::NeverConnected;
        QTest::newRow("no answer before it connected")
            << false << false << 408 << SipCall::NeverConnected;
    }
    void endCauses()
    {
        QFETCH(bool, hungUpHere);
        QFETCH(bool, connected);
        QFETCH(int, status);
        QFETCH(SipCall::EndCause, cause);
        QCOMPARE(SipCall::endCauseOf(hungUpHere, connected, status), cause);
    }

    // A hold or resume the far end did not take: which answers say it is gone.
    void farEndUnreachable_data()
    {
        // 408, 477 and 481 mean the far end is gone; 488, 491, 500, 503 and no status do not.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gone");
        QTest::newRow("408 no answer") << 408 << true;
        QTest::newRow("477 send failed") << 477 << true;
        QTest::newRow("481 dialog gone") << 481 << true;
        QTest::newRow("488 not acceptable") << 488 << false;
        QTest::newRow("491 request pending") << 491 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
        QTest::newRow("no status") << 0 << false;
    }
    void farEndUnreachable()
    {
        QFETCH(int, status);
        QFETCH(bool, gone);
        QCOMPARE(SipCall::farEndUnreachable(status), gone);
    }

    // millisecondsOf rounds to the nearest millisecond: 0.0004 s gives 0 and 0.0006 s gives 1.
    // Each result is then scored as a round trip with no loss or jitter: 250 ms scores 4, 251 ms
    // scores 3 and 601 ms scores 1.
    void stackSecondsToMilliseconds_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("scoreAsRoundTrip");
        // The float nearest 0.251 lies below it: cut off it would read 250, below the threshold.
        QTest::newRow("251 ms") << 0.251f << 251 << 3;
        QTest::newRow("250 ms") << 0.25f << 250 << 4;
        QTest::newRow("601 ms") << 0.601f << 601 << 1;
        QTest::newRow("35 ms") << 0.035f << 35 << 5;
        QTest::newRow("0.4 ms") << 0.0004f << 0 << 5;
        QTest::newRow("0.6 ms") << 0.0006f << 1 << 5;
        QTest::newRow("nothing measured") << 0.0f << 0 << 5;
    }
    void stackSecondsToMilliseconds()
    {
        QFETCH(float, seconds);
        QFETCH(int, ms);
        QFETCH(int, scoreAsRoundTrip);
        QCOMPARE(SipCall::millisecondsOf(seconds), ms);
        QCOMPARE(SipCall::qualityScore(0.0, 0, SipCall::millisecondsOf(seconds)), scoreAsRoundTrip);
    }

    // Certificate flags become reasons joined with ", ". The name mismatch comes before expiry,
    // although the flags are printed the other way round. An empty flag list, or any unrelated
    // line, gives an empty reason.
    void tlsFailures_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("untrusted chain") << "Found certificate depth=[1], flags=[not-trusted ]:"
                                         << "certificate not trusted";
        QTest::newRow("name mismatch") << "Found certificate depth=[0], flags=[cn-mismatch ]:"
                                       << "host name mismatch";
        QTest::newRow("two flags") << "Found certificate depth=[0], flags=[expired cn-mismatch ]:"
                                   << "host name mismatch, certificate expired";
        QTest::newRow("a good certificate") << "Found certificate depth=[0], flags=[]:" << "";
        // A handshake failure that names certificate verification gets its own reason; any other
        // handshake failure gets the general one.
        QTest::newRow("handshake, verification")
            << "Channel [0x1]: SSL handshake failed : X509 - Certificate verification failed, e.g. CRL"
            << "certificate verification failed";
        QTest::newRow("handshake, other") << "Channel [0x1]: SSL handshake failed : SSL - timeout"
                                          << "TLS handshake failed";
        QTest::newRow("anything else") << "Channel [0x1]: entering state ERROR" << "";
    }
    void tlsFailures()
    {
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QCOMPARE(SipLogFilter::tlsFailure(message), reason);
    }

    // Whom an incoming call is for: the request URI of each INVITE the stack reports having
    // read, by its transaction (Call-ID and top Via branch), whatever its size and however the
    // reads cut it, found where the stack says each message ends.
    void receivedInvites_data()
    {
        // Each row lists the log lines fed to note() in order, and the triples it expects take()
        // to return. An INVITE counts only once a "bytes parsed" line shows where its header
        // section ends, and a body line shows where its body ends.
        QTest::addColumn<QStringList>("reports");
        // Call-ID, branch, request URI ("…" before the end of one seen only in part), …
        QTest::addColumn<QStringList>("found");
        const auto read = [](const QString& bytes, const QString& channel = QStringLiteral("0x1")) {
            // The byte count is the UTF-8 size, since ReceivedInvites receives each report as
            // bytes.
            return QStringLiteral("channel [%1]: received [%2] new bytes from [TLS://localhost:5071]:\n%3")
                .arg(channel)
                .arg(bytes.toUtf8().size())
                .arg(bytes);
        };
        // The stack's own framing: the header section it parsed, then the body.
        const auto parsed = [](const QString& message, const QString& channel = QStringLiteral("0x1")) {
            // The parsed count covers the header section up to and including the blank line, never
            // the body.
            const qsizetype end = message.indexOf(QLatin1String("\r\n\r\n")) + 4;
            return QStringLiteral("channel [%1] [%2] bytes parsed").arg(channel).arg(message.left(end).toUtf8().size());
        };
        const auto body = [](qsizetype size, const QString& channel = QStringLiteral("0x1")) {
            return QStringLiteral("channel [%1] read [%2] bytes of body from [127.0.0.1:5071]").arg(channel).arg(size);
        };
        // Its request URI is what take() is expected to return for this Call-ID and top Via
        // branch.
        const QString invite = QStringLiteral(
            "INVITE sip:1000@127.0.0.1:40123;transport=tls;line=0a1b2c3d4e5f6789 SIP/2.0\r\n"
            "Via: SIP/2.0/TLS 127.0.0.1:5071;branch=z9hG4bK1\r\n"
            "To: <sip:5550100@rig.test>\r\n"
            "Call-ID: d16b8ea117255f92\r\n"
            "Content-Length: 0\r\n\r\n");
        const QStringList inviteFound{"d16b8ea117255f92", "z9hG4bK1",
                                      "sip:1000@127.0.0.1:40123;transport=tls;line=0a1b2c3d4e5f6789"};
        const QString sdp = QStringLiteral("v=0\r\nm=audio 4000 RTP/SAVP 0\r\n");
        // 7000 characters of padding put the Call-ID past the part of a read the log keeps in the
        // cut rows below. The SDP body's length is given by Content-Length, and there is no Via,
        // so its branch is empty.
        const QString withBody = QStringLiteral("INVITE sip:1004@h SIP/2.0\r\n"
                                                "X-Padding: %1\r\n"
                                                "Call-ID: long\r\n"
                                                "Content-Length: %2\r\n\r\n%3")
                                     .arg(QString(7000, QLatin1Char('x')))
                                     .arg(sdp.size())
                                     .arg(sdp);
        const QStringList withBodyFound{"long", "", "sip:1004@h"};
        QTest::newRow("read") << QStringList{read(invite), parsed(invite)} << inviteFound;
        // Without the parsed line the message is not framed, so nothing can be taken.
        QTest::newRow("read, not yet framed by the stack") << QStringList{read(invite)} << QStringList();
        // A message this side sent, though followed by a parsed line, is not taken as an incoming
        // INVITE.
        QTest::newRow("sent, not read")
            << QStringList{QStringLiteral("channel [0x1]: message sent to [TLS://localhost:5071], "
                                          "size: [900] bytes\n")
                           + invite,
                           parsed(invite)}
            << QStringList();
        // Compact forms are used: "v" for Via, "I" for Call-ID and "l" for Content-Length, with a
        // lower-case method. The 4-byte body comes in the same read.
        const QString compact = QStringLiteral("invite sip:1004@10.0.0.2 SIP/2.0\r\nv: SIP/2.0/TCP h;branch=b1\r\n"
                                               "I: abc@host\r\nl: 4\r\n\r\nv=0\n");
        QTest::newRow("compact headers, lower-case name and method")
            << QStringList{read(compact), parsed(compact), body(4)}
            << QStringList{"abc@host", "", "sip:1004@10.0.0.2"};
        // Both headers continue on lines starting with white space; the values are expected once
        // unfolded, "folded" and "b1".
        const QString folded = QStringLiteral("INVITE sip:1004@h SIP/2.0\r\nVia:\r\n SIP/2.0/TCP h\r\n\t;branch=b1\r\n"
                                              "Call-ID:\r\n   folded\r\n\r\n");
        QTest::newRow("Call-ID and Via folded onto a second line")
            << QStringList{read(folded), parsed(folded)} << QStringList{"folded", "b1", "sip:1004@h"};
        const QString response = QStringLiteral("SIP/2.0 200 OK\r\nCall-ID: other\r\nCSeq: 1 INVITE\r\n\r\n");
        const QString second = QStringLiteral("INVITE sip:1002@h SIP/2.0\r\nCall-ID: second\r\n\r\n");
        // A response, an empty keep-alive and two INVITEs share one read. The parsed lines split
        // it, and only the two INVITEs are kept.
        QTest::newRow("two messages and a keep-alive in one read")
            << QStringList{read(response + QStringLiteral("\r\n\r\n") + invite + second), parsed(response),
                           parsed(invite), parsed(second)}
            << inviteFound + QStringList{"second", "", "sip:1002@h"};
        // Reads of 20 bytes, 6000 bytes and the remainder are joined before the parsed line frames
        // the message.
        QTest::newRow("7 KB of headers before the Call-ID, cut in three reads")
            << QStringList{read(withBody.left(20)), read(withBody.mid(20, 6000)), read(withBody.mid(6020)),
                           parsed(withBody), body(sdp.size())}
            << withBodyFound;
        // The parsed line comes before the read holding the last 4 body bytes; the body line then
        // completes the message.
        QTest::newRow("its header parsed, its body a read later")
            << QStringList{read(withBody.left(withBody.size() - 4)), parsed(withBody), read(withBody.right(4)),
                           body(sdp.size())}
            << withBodyFound;
        // Reads for channels 0x1 and 0x2 interleave; each message is assembled from the reports
        // naming its own channel.
        QTest::newRow("two connections, each cut")
            << QStringList{read(invite.left(30), "0x1"), read(withBody.left(40), "0x2"),
                           read(invite.mid(30), "0x1"), parsed(invite, "0x1"), read(withBody.mid(40), "0x2"),
                           parsed(withBody, "0x2"), body(sdp.size(), "0x2")}
            << inviteFound + withBodyFound;
        // A body holding an empty line, and what looks like a message.
        const QString inABody = QStringLiteral("INVITE sip:x@h SIP/2.0\r\nCall-ID: in-a-body\r\n\r\n");
        // The body of this 200 OK is itself an INVITE. Content-Length marks where the message
        // ends, so the INVITE inside the body is never taken.
        const QString okWithBody = QStringLiteral("SIP/2.0 200 OK\r\nContent-Length: %1\r\n\r\n%2")
                                       .arg(inABody.size())
                                       .arg(inABody);
        QTest::newRow("a body is not taken for a message")
            << QStringList{read(okWithBody + invite), parsed(okWithBody), body(inABody.size()), parsed(invite)}
            << inviteFound;
        // The body comes in a read of its own, and the body line accounts for it before the next
        // INVITE.
        QTest::newRow("a body in a read of its own, and the next message")
            << QStringList{read(okWithBody.left(okWithBody.size() - inABody.size())), parsed(okWithBody),
                           read(inABody), body(inABody.size()), read(invite), parsed(invite)}
            << inviteFound;
        // A header section with no request line, read before the INVITE, is dropped, so "lost" is
        // never found.
        QTest::newRow("bytes the stack threw away before a message")
            << QStringList{read(QStringLiteral("Call-ID: lost\r\n\r\n")), read(invite), parsed(invite)}
            << inviteFound;
        const QString bye = QStringLiteral("BYE sip:1000@h SIP/2.0\r\nCall-ID: x\r\nCSeq: 2 BYE\r\n\r\n");
        // A BYE is not an INVITE and gives nothing.
        QTest::newRow("another request") << QStringList{read(bye), parsed(bye)} << QStringList();
        // A first read of a message of 20 bytes or fewer is not in the log: the rest of its
        // request line is, and the CSeq names the method.
        const QString withCSeq = QStringLiteral("INVITE sip:1000@127.0.0.1:5061;transport=tls;line=00ff00ff00ff00ff SIP/2.0\r\n"
                                                "Via: SIP/2.0/TCP h;branch=z9hG4bK2\r\n"
                                                "Call-ID: tiny\r\n"
                                                "CSeq: 1 INVITE\r\n\r\n");
        // With one byte of the request line missing, the method is known from CSeq and the URI is
        // still whole.
        QTest::newRow("its first byte not logged")
            << QStringList{read(withCSeq.mid(1)), parsed(withCSeq)}
            << QStringList{"tiny", "z9hG4bK2", "sip:1000@127.0.0.1:5061;transport=tls;line=00ff00ff00ff00ff"};
        // With 20 bytes gone, the read starts inside the URI, so what is left is returned as not
        // whole and shown with a leading "…".
        QTest::newRow("its first 20 bytes not logged")
            << QStringList{read(withCSeq.mid(20)), parsed(withCSeq)}
            << QStringList{"tiny", "z9hG4bK2", "…0.0.1:5061;transport=tls;line=00ff00ff00ff00ff"};
        QTest::newRow("its first 20 bytes not logged, after a message")
            << QStringList{read(invite), parsed(invite), read(withCSeq.mid(20)), parsed(withCSeq)}
            << inviteFound + QStringList{"tiny", "z9hG4bK2", "…0.0.1:5061;transport=tls;line=00ff00ff00ff00ff"};
        // Without the request line there is no URI to give.
        QTest::newRow("its request line not logged")
            << QStringList{read(withCSeq.mid(withCSeq.indexOf(QLatin1String("\r\nVia")))), parsed(withCSeq)}
            << QStringList();
        // A response missing its first bytes is never taken for an INVITE.
        QTest::newRow("a response whose first bytes were not logged")
            << QStringList{read(response.mid(3)), parsed(response)} << QStringList();
        // The log keeps the first 7 KB or so of a read: the rest is counted, not seen.
        const auto cut = [](const QString& bytes, qsizetype kept) {
            // The header carries the read's full byte count, but only the first kept characters
            // follow it.
            return QStringLiteral("channel [0x1]: received [%1] new bytes from [TCP://h:5070]:\n%2")
                .arg(bytes.toUtf8().size())
                .arg(bytes.left(kept));
        };
        // The Call-ID lies past the 6900 kept characters, so it is not seen; a lookup by a Call-ID
        // never seen, here "any", still returns this unnamed INVITE.
        QTest::newRow("Call-ID in the part of a read the log did not keep")
            << QStringList{cut(withBody, 6900), parsed(withBody), body(sdp.size())}
            << QStringList{"any", "", "sip:1004@h"};
        // The cut read's full count lets the next message start at the right place.
        QTest::newRow("a message after a read the log cut")
            << QStringList{cut(withBody, 6900), parsed(withBody), body(sdp.size()), read(invite), parsed(invite)}
            << QStringList{"any", "", "sip:1004@h"} + inviteFound;
        // Only the first INVITE is kept whole. The second lies in the part the log did not keep,
        // yet the parsed lines still frame it, and it answers a lookup by an unseen Call-ID.
        QTest::newRow("a message in the part of a read the log did not keep")
            << QStringList{cut(invite + withBody + invite, invite.size() + 6900), parsed(invite), parsed(withBody),
                           body(sdp.size()), parsed(invite)}
            << inviteFound + QStringList{"any", "", "sip:1004@h"};
        // A Via with branch b7 is added straight after the request line, so the branch is in the
        // kept part while the Call-ID is not.
        const QString branched = QString(withBody).replace(QLatin1String("SIP/2.0\r\n"),
                                                           QLatin1String("SIP/2.0\r\nVia: SIP/2.0/TCP h;branch=b7\r\n"));
        // The lookup by branch b7 finds the message.
        QTest::newRow("Call-ID not kept, the branch found")
            << QStringList{cut(branched, 6900), parsed(branched), body(sdp.size())}
            << QStringList{"long", "b7", "sip:1004@h"};
        // A header the log cut is not known, also when the next read goes on with its rest.
        const QString cutInItsCallId = QStringLiteral("INVITE sip:1004@h SIP/2.0\r\n"
                                                      "Via: SIP/2.0/TCP h;branch=b9\r\n"
                                                      "X-Padding: %1\r\n"
                                                      "Call-ID: cutcallid\r\n"
                                                      "X-More: %2\r\n\r\n")
                                           .arg(QString(6900, QLatin1Char('x')), QString(300, QLatin1Char('y')));
        // keptTo falls three characters into the Call-ID value, so the log keeps only a piece of
        // that header and the rest comes in the next read.
        const qsizetype keptTo = cutInItsCallId.indexOf(QLatin1String("cutcallid")) + 3;
        // The truncated header must not be taken as a Call-ID; the row looks the message up as
        // "cutcallid" with branch b9.
        QTest::newRow("a header cut where the log stops, the rest of its message in the next read")
            << QStringList{cut(cutInItsCallId.left(keptTo + 100), keptTo), read(cutInItsCallId.mid(keptTo + 100)),
                           parsed(cutInItsCallId)}
            << QStringList{"cutcallid", "b9", "sip:1004@h"};
        // With two INVITEs whose Call-IDs were not seen, a lookup by an unseen Call-ID gets no
        // URI.
        QTest::newRow("two INVITEs whose Call-IDs were not seen tell nothing")
            << QStringList{cut(withBody, 6900), parsed(withBody), body(sdp.size()), cut(withBody, 6900),
                           parsed(withBody), body(sdp.size())}
            << QStringList{"any", "", ""};
        // The channel's DISCONNECTED state drops the 30 partial bytes, so the full INVITE read
        // next is framed from its own start.
        QTest::newRow("a channel that connects anew drops what it held")
            << QStringList{read(invite.left(30)), QStringLiteral("channel[0x1]: entering state DISCONNECTED"),
                           read(invite), parsed(invite)}
            << inviteFound;
        // Forked branches of one call: one Call-ID, a branch and a request URI each.
        const auto branch = [](const QString& via, const QString& line) {
            // The two branches differ only in their line parameter and branch, with "aa" going to
            // b1 and "bb" to b2; via picks the long or the compact Via name.
            return QStringLiteral("INVITE sip:1000@h;line=%1 SIP/2.0\r\n%2: SIP/2.0/TCP h;rport;branch=%3\r\n"
                                  "i: forked\r\nl: 0\r\n\r\n")
                .arg(line, via, line == QLatin1String("aa") ? QStringLiteral("b1") : QStringLiteral("b2"));
        };
        // Two forked INVITEs in one read share the Call-ID "forked" and are told apart by branch.
        QTest::newRow("forked branches in one read")
            << QStringList{read(branch("Via", "aa") + branch("Via", "bb")), parsed(branch("Via", "aa")),
                           parsed(branch("Via", "bb"))}
            << QStringList{"forked", "b1", "sip:1000@h;line=aa", "forked", "b2", "sip:1000@h;line=bb"};
        // Here "bb" arrives before "aa", and each lookup by branch still gets its own URI.
        QTest::newRow("forked branches, compact Via")
            << QStringList{read(branch("v", "bb")), parsed(branch("v", "bb")), read(branch("v", "aa")),
                           parsed(branch("v", "aa"))}
            << QStringList{"forked", "b1", "sip:1000@h;line=aa", "forked", "b2", "sip:1000@h;line=bb"};
        // Branches of the same size: the first one's first read left out of the log, the second
        // in the read with its rest. Each is still decided by its own request line.
        const QString fullBranch = QStringLiteral("INVITE sip:1000@127.0.0.1:5061;transport=tls;line=%1 SIP/2.0\r\n"
                                                  "Via: SIP/2.0/TCP h;branch=%2\r\n"
                                                  "Call-ID: forked\r\nCSeq: 1 INVITE\r\nl: 0\r\n\r\n");
        // Both branches are the same length, so only the content of their request lines tells them
        // apart.
        const QString signedIn = fullBranch.arg(QStringLiteral("00ff00ff00ff00ff"), QStringLiteral("b1"));
        const QString stale = fullBranch.arg(QStringLiteral("ee00ee00ee00ee00"), QStringLiteral("b2"));
        // With 1 or 5 bytes missing the URI is whole; with 20 missing it starts mid-URI and is
        // returned as not whole.
        for (const int unlogged : {1, 5, 20}) {
            QTest::addRow("forked branches, the first one's first %d bytes not logged", unlogged)
                << QStringList{read(signedIn.mid(unlogged) + stale), parsed(signedIn), parsed(stale)}
                << QStringList{"forked", "b1",
                               (unlogged < 20 ? QStringLiteral("sip:1000@127.0.0.1") : QStringLiteral("…0.0.1"))
                                   + QStringLiteral(":5061;transport=tls;line=00ff00ff00ff00ff"),
                               "forked", "b2", "sip:1000@127.0.0.1:5061;transport=tls;line=ee00ee00ee00ee00"};
        }
    }
    void receivedInvites()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, found);
        ReceivedInvites invites;
        // std::as_const keeps the range-for from detaching the implicitly shared list.
        for (const QString& report : std::as_const(reports))
            invites.note(report.toUtf8());
        // found holds triples of Call-ID, branch and expected URI; a URI that is not whole is
        // compared with "…" put before it.
        for (qsizetype i = 0; i + 2 < found.size(); i += 3) {
            const ReceivedInvites::RequestUri requestUri = invites.take(found.at(i), found.at(i + 1));
            QCOMPARE(requestUri.whole || requestUri.text.isEmpty() ? requestUri.text
                                                                   : QStringLiteral("…") + requestUri.text,
                     found.at(i + 2));
        }
        // After the row's own takes, these Call-IDs must give nothing: those of responses, a BYE,
        // dropped bytes and a body, and ones already taken.
        for (const char* callId : {"other", "x", "lost", "in-a-body", "long", "forked", "tiny"})
            QCOMPARE(invites.take(QLatin1String(callId), QString()).text, QString());
    }

    // kKept + 1 INVITEs are noted, none with a Via. The oldest, call-0, is dropped. call-1 is
    // taken once, even though the branch asked for is one it does not carry. The newest is still
    // there.
    void receivedInvitesAreTakenOnceAndTheLastOnesKept()
    {
        ReceivedInvites invites;
        // n runs from 0 to kKept inclusive, one more message than is kept.
        for (int n = 0; n <= ReceivedInvites::kKept; ++n) {
            const QString message = QStringLiteral("INVITE sip:%1@h SIP/2.0\r\nCall-ID: call-%1\r\n\r\n").arg(n);
            invites.note(QStringLiteral("channel [0x1]: received [%1] new bytes from [TCP://h:5070]:\n%2")
                             .arg(message.size())
                             .arg(message)
                             .toUtf8());
            invites.note(QStringLiteral("channel [0x1] [%1] bytes parsed").arg(message.size()).toUtf8());
        }
        QCOMPARE(invites.take(QStringLiteral("call-0"), QString()).text, QString());
        QCOMPARE(invites.take(QStringLiteral("call-1"), QStringLiteral("z9hG4bK1")).text, QStringLiteral("sip:1@h"));
        QCOMPARE(invites.take(QStringLiteral("call-1"), QString()).text, QString());
        QCOMPARE(invites.take(QStringLiteral("call-%1").arg(ReceivedInvites::kKept), QString()).text,
                 QStringLiteral("sip:%1@h").arg(ReceivedInvites::kKept));
    }

    // An INVITE whose Call-ID and branch were not seen stands for the call reported within a
    // second of it being complete, however long its header section and its body took to come.
    void anUnnamedInviteLastsFromItsEnd()
    {
        // The head puts 7500 characters of padding before the Call-ID, but only 7000 are logged,
        // so the INVITE is unnamed. Waiting past kUnnamedLifeMs twice, before its end is parsed
        // and again before its body comes, must not make it expire.
        ReceivedInvites invites;
        const QString head = QStringLiteral("INVITE sip:1000@h SIP/2.0\r\nX-Padding: %1\r\nCall-ID: slow\r\n")
                                 .arg(QString(7500, QLatin1Char('x')));
        const QString rest = QStringLiteral("Content-Length: 3\r\n\r\n");
        const auto read = [&invites](const QString& bytes, qsizetype kept) {
            invites.note(QStringLiteral("channel [0x1]: received [%1] new bytes from [TCP://h:5070]:\n%2")
                             .arg(bytes.size())
                             .arg(bytes.left(kept))
                             .toUtf8());
        };
        read(head, 7000);
        // qWait spins the event loop in real time, so this case takes at least 2 × kUnnamedLifeMs
        // + 400 ms.
        QTest::qWait(ReceivedInvites::kUnnamedLifeMs + 200);
        read(rest, rest.size());
        // The parsed count is the whole header section, head and rest; the characters are ASCII,
        // so the lengths are byte counts.
        invites.note(QStringLiteral("channel [0x1] [%1] bytes parsed").arg(head.size() + rest.size()).toUtf8());
        QTest::qWait(ReceivedInvites::kUnnamedLifeMs + 200);
        read(QStringLiteral("v=0"), 3);
        invites.note(QByteArray("channel [0x1] read [3] bytes of body from [h:5070]"));
        // "slow" was never seen and the message has no Via, yet the lookup still finds it as the
        // unnamed INVITE.
        QCOMPARE(invites.take(QStringLiteral("slow"), QStringLiteral("z9hG4bK9")).text, QStringLiteral("sip:1000@h"));
    }

    // The parameters of a request URI, seen whole or only its end.
    void requestUriParameters_data()
    {
        // parameter() matches the name without regard to case and stops at "?". On a whole URI
        // only parameters after the host count, not ";line" in the user part. On an end alone,
        // text after any "@" is read, and a parameter whose name was cut gives nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("line");
        QTest::newRow("whole") << "sip:1000@h:5061;transport=tls;line=0a1b" << true << "0a1b";
        QTest::newRow("whole, no user") << "sip:h;line=0a1b" << true << "0a1b";
        QTest::newRow("name in capitals, headers after") << "sip:1000@h;LINE=0a1b?X=y" << true << "0a1b";
        QTest::newRow("none") << "sip:1000@h;transport=tls" << true << "";
        QTest::newRow("a user part is not a parameter") << "sip:x;line=0a1b@h" << true << "";
        QTest::newRow("its end, cut in the host") << "0.0.1:5061;transport=tls;line=0a1b" << false << "0a1b";
        QTest::newRow("its end, cut in the user") << "00;line=1@h;line=0a1b" << false << "0a1b";
        QTest::newRow("its end, cut in the parameter") << "ne=0a1b" << false << "";
        QTest::newRow("its end, cut in the parameter's name") << "x;ine=0a1b" << false << "";
    }
    void requestUriParameters()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(QString, line);
        // The extra parentheses keep the comma in the braced initialiser from splitting the
        // QCOMPARE macro's arguments.
        QCOMPARE((ReceivedInvites::RequestUri{text, whole}.parameter(QStringLiteral("line"))), line);
    }

    // Every account's line has 16 hexadecimal digits, leading zeros included.
    void linesHaveSixteenDigits()
    {
        // 256 new accounts are each checked for exactly 16 lower-case hexadecimal digits, so a
        // line that lost its leading zeros fails.
        for (int n = 0; n < 256; ++n) {
            const SipAccount account;
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(account.line()).hasMatch(),
                     qPrintable(account.line()));
        }
    }

    // codecLabel joins the name and clock with "/", but G722 reported at 8000 is labelled 16000,
    // as the row name says it samples at 16 kHz.
    void codecLabels_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("clock");
        QTest::addColumn<QString>("label");
        QTest::newRow("opus") << "opus" << 48000 << "opus/48000";
        QTest::newRow("PCMA") << "PCMA" << 8000 << "PCMA/8000";
        QTest::newRow("G.722 samples at 16 kHz") << "G722" << 8000 << "G722/16000";
        QTest::newRow("speex wide band") << "speex" << 16000 << "speex/16000";
    }
    void codecLabels()
    {
        QFETCH(QString, mime);
        QFETCH(int, clock);
        QFETCH(QString, label);
        QCOMPARE(SipCall::codecLabel(mime, clock), label);
    }

    // A change of 0.04 or 0.05 points does not count as a move, but 0.06 does, in either
    // direction.
    void lossDamping()
    {
        QVERIFY(!SipCall::lossMoved(1.00, 1.04));
        QVERIFY(SipCall::lossMoved(1.00, 1.06));
        QVERIFY(SipCall::lossMoved(1.06, 1.00));
        QVERIFY(!SipCall::lossMoved(0.0, 0.05));
    }
};

// QTEST_GUILESS_MAIN runs the suite under a QCoreApplication, which QSignalSpy and qWait need; the
// .moc include supplies the meta-object for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestSipRules)
#include "tst_sip_rules.moc"
