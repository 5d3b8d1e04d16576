/*
 * Turns vCard text into contacts in two passes. unfold rebuilds logical lines: it strips carriage
 * returns, joins folded lines that start with a blank, and joins quoted-printable lines that end
 * in a soft break. parse then walks the lines between BEGIN:VCARD and END:VCARD. Within a card,
 * values marked quoted-printable are decoded before escapes are removed; FN, or else N, gives the
 * name, every TEL adds phones and the first EMAIL is kept. A card with neither a name nor a phone
 * is dropped, and one with no name is named by its first phone.
 */
#include "viewmodels/VCardParser.h"

#include <QByteArray>
#include <QStringList>

namespace ztl {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The part of a content line before its first colon: the property name and its parameters.
QStringView headOf(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    // A line without a colon has an empty head, which isQuotedPrintable reads as not encoded.
    return colon < 0 ? QStringView() : line.first(colon);
}

// vCard 2.1 writers mark values they encoded as quoted-printable with a bare parameter or with
// ENCODING=; phones export non-ASCII names that way.
bool isQuotedPrintable(QStringView head)
{
    const auto params = head.split(u';');
    // Starts at 1 because part 0 is the property name. Example:
    // N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE matches on its third part.
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QStringView param = params.at(i).trimmed();
        if (param.compare(u"QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0
            || param.compare(u"ENCODING=QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A quoted-printable line ending in "=" goes on at the start of the next line.
bool endsWithSoftBreak(const QString& line)
{
    return line.endsWith(u'=') && isQuotedPrintable(headOf(line));
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QString decodeQuotedPrintable(QStringView value)
{
    // A final "=" is a soft line break with nothing after it.
    if (value.endsWith(u'='))
        value.chop(1);
    QByteArray bytes;
    bytes.reserve(value.size());
    qsizetype plainStart = 0;
    // Stops while two characters still remain after i, so an "=" too near the end stays as
    // written, as does an "=" not followed by two hex digits.
    for (qsizetype i = 0; i + 2 < value.size(); ++i) {
        if (value.at(i) != u'=')
            continue;
        const int high = hexValue(value.at(i + 1));
        const int low = hexValue(value.at(i + 2));
        if (high < 0 || low < 0)
            continue;
        // Bytes are collected and decoded as UTF-8 at the end, so an escaped multibyte sequence
        // such as Ren=C3=A9 becomes René.
        bytes += value.mid(plainStart, i - plainStart).toUtf8();
        bytes += char(high * 16 + low);
        i += 2;
        plainStart = i + 1;
    }
    bytes += value.mid(plainStart).toUtf8();
    return QString::fromUtf8(bytes);
}

// Splits a structured value at the semicolons that no backslash escapes; empty parts are kept.
QStringList splitStructured(const QString& value)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // An escaped character is copied with its backslash and never splits; unescapeValue
        // removes the backslash later. Example: Doe;John\;Jr;; gives Doe, John\;Jr and two empty
        // parts.
        if (c == u'\\' && i + 1 < value.size()) {
            part += c;
            part += value.at(++i);
        } else if (c == u';') {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

bool isCardBoundary(QStringView line)
{
    return line.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) == 0
        || line.compare(u"END:VCARD", Qt::CaseInsensitive) == 0;
}

QStringList unfold(const QString& text)
{
    QStringList lines;
    bool softBreak = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A stray "=" at the end of a card's last value must not swallow the card's end.
        if (softBreak && !isCardBoundary(line)) {
            // Drops the trailing "=" and joins the next line with nothing between them.
            lines.last().chop(1);
            lines.last() += line;
        } else if (!lines.isEmpty() && !line.isEmpty() && isBlank(line.front())) {
            // A folded line loses only its first blank. With no line before it, or when it is
            // empty, it starts a line of its own.
            lines.last() += line.mid(1);
        } else {
            lines << line.toString();
        }
        // Checked on the joined line, so a run of soft breaks keeps joining.
        softBreak = endsWithSoftBreak(lines.last());
    }
    return lines;
}

} // namespace

QList<Contact> VCardParser::parse(const QString& text)
{
    QList<Contact> contacts;
    bool inCard = false;
    Contact card;
    for (const QString& line : unfold(text)) {
        // A BEGIN resets the card, discarding one left without its END.
        if (line.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) == 0) {
            card = Contact();
            inCard = true;
            continue;
        }
        if (line.compare(u"END:VCARD", Qt::CaseInsensitive) == 0) {
            // An END outside a card is ignored.
            if (inCard && (!card.name.isEmpty() || !card.phones.isEmpty())) {
                if (card.name.isEmpty())
                    card.name = card.phones.first();
                contacts << card;
            }
            inCard = false;
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (!inCard || colon < 0)
            continue;

        const QStringView head = QStringView(line).first(colon);
        QString value = line.mid(colon + 1);
        // Decoded before the property name is read and before escapes are removed.
        if (isQuotedPrintable(head))
            value = decodeQuotedPrintable(value);
        // Parameters are cut off and the name is upper-cased, so tel;TYPE=CELL reads as TEL.
        const QString property = head.left(head.indexOf(u';')).trimmed().toString().toUpper();

        if (property == u"FN") {
            card.name = unescapeValue(value).trimmed();
        } else if (property == u"N" && card.name.isEmpty()) {
            const QStringList parts = splitStructured(value);
            const QString family = unescapeValue(parts.value(0)).trimmed();
            const QString given = unescapeValue(parts.value(1)).trimmed();
            card.name = (given + u' ' + family).trimmed();
        } else if (property == u"TEL") {
            // Each TEL line adds to the list; the raw value goes to normalizePhones after
            // unescaping.
            card.phones += ContactsModel::normalizePhones({unescapeValue(value)});
        } else if (property == u"EMAIL" && card.email.isEmpty()) {
            card.email = unescapeValue(value).trimmed();
        }
    }
    return contacts;
}

QString VCardParser::unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == u'n' || next == u'N') {
                result += u'\n';
                ++i;
                continue;
            }
            if (next == u',' || next == u';' || next == u'\\') {
                result += next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace ztl
