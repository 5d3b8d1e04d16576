// libFuzzer target for the reply classifier: any HTTP status, transport outcome and body.
// Besides crashes and sanitizer reports it checks what every result must satisfy.
#include "api/ReplyClassifier.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const ztl::ZtlResult& result, const ztl::ReplyFacts& facts)
{
    if (result.httpStatus != facts.httpStatus)
        std::abort();
    if (result.ok && (!result.error.isEmpty() || !result.message.isEmpty()))
        std::abort();
    if (!result.ok && (result.error.isEmpty() || !result.data.isNull()))
        std::abort();
    // What the body held reaches the user only as a plain sentence.
    const bool unreadable =
        result.error == QLatin1String("parse") || result.error == QLatin1String("unexpected");
    if (unreadable && !result.message.isEmpty()
        && !ztl::ReplyClassifier::isTextForPeople(result.message))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    ztl::ReplyFacts facts;
    facts.httpStatus = (data[0] << 8 | data[1]) % 700;
    facts.transportError = data[2] & 1;
    facts.errorText = QStringLiteral("Connection refused");
    facts.body = QByteArray(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    const ztl::ZtlResult plain = ztl::ReplyClassifier::classify(facts);
    check(plain, facts);
    const ztl::ZtlResult sms = ztl::ReplyClassifier::classifySmsList(facts);
    check(sms, facts);
    // The rows shown are replaced only by a list: an "OK" on an error page is none.
    if (sms.ok && !ztl::ReplyClassifier::isSmsList(sms.data))
        std::abort();
    // A list of the user's messages reaches the log as a kind and a length, never its text.
    if (sms.detail.contains(QLatin1Char(':')))
        std::abort();

    // An unreadable reply that may carry credentials is described by its length alone. (The
    // body may well occur inside that description, "tes" in "bytes" for one.)
    const ztl::ZtlResult withheld = ztl::ReplyClassifier::classifyWithheld(facts);
    check(withheld, facts);
    const bool unreadable = withheld.error == QLatin1String("parse")
                            || withheld.error == QLatin1String("unexpected");
    if (unreadable
        && (!withheld.message.isEmpty()
            || withheld.detail
                   != QStringLiteral("unreadable reply of %1 bytes").arg(facts.body.size())))
        std::abort();

    // A purchase or an SMS: done only on the service's words, refused only on its "KO" or a
    // failing status, unknown otherwise; its body reaches the log as a kind and a length.
    static const QRegularExpression kindAndLength(QStringLiteral("^[A-Za-z -]+ of \\d+ bytes$"));
    for (const bool sent : {false, true}) {
        const ztl::ZtlResult charged = ztl::ReplyClassifier::classifyCharged(facts, sent);
        check(charged, facts);
        const bool unknown = charged.error == QLatin1String(ztl::kOutcomeUnknown);
        if (charged.ok != plain.ok && !(plain.ok && unknown))
            std::abort();
        if (!charged.detail.isEmpty() && !kindAndLength.match(charged.detail).hasMatch())
            std::abort();
        if (unknown && charged.transportError == 0 && !charged.message.isEmpty()
            && !ztl::ReplyClassifier::isTextForPeople(charged.message))
            std::abort();
        if (charged.error == QLatin1String("network") && sent)
            std::abort();
        // Done only without an error status, refused only by a service that was not failing.
        if (charged.ok && facts.httpStatus >= 400 && facts.httpStatus <= 599)
            std::abort();
        const bool refused = !charged.ok && !unknown && charged.error != QLatin1String("network");
        if (refused && facts.httpStatus >= 500 && facts.httpStatus <= 599)
            std::abort();
    }
    return 0;
}
