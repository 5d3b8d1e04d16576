// libFuzzer target for the vCard parser: any bytes, decoded as the import decodes a file.
// Besides crashes and sanitizer reports it checks what every imported contact must satisfy.
#include "viewmodels/ContactsModel.h"
#include "viewmodels/VCardParser.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QRegularExpression separators(QStringLiteral("[\\s()\\-]"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(data, qsizetype(size)));

    for (const ztl::Contact& contact : ztl::VCardParser::parse(text)) {
        if (contact.name.isEmpty() || contact.name != contact.name.trimmed())
            std::abort();
        for (const QString& phone : contact.phones) {
            if (phone.isEmpty() || phone.contains(separators))
                std::abort();
        }
        if (contact.email != contact.email.trimmed())
            std::abort();
    }
    return 0;
}
