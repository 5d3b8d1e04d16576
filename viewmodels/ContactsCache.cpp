/*
 * Reads and writes the contact cache as a JSON list of objects. `read` loads the whole file and
 * hands it to `parse`. There, `Scanner` steps over the list one element at a time, and `Parse`
 * turns each object into a contact for a `ContactBook::Builder`, keeping only the first problem
 * found. A damaged or cut-short file still yields every contact that could be parsed, and growing
 * partial books go to the `soFar` callback as they build up. Writing builds the text one compact
 * object at a time before handing it to `writeWhole`, and `keepAside` renames a damaged file
 * beside itself under a timestamped name.
 */
#include "viewmodels/ContactsCache.h"

#include "app/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ztl {
namespace {

// How many entries are read between two looks at whether the read is still wanted.
constexpr qsizetype kEntriesPerCheck = 1024;
// How many contacts the first book read so far holds: a screenful and more, read in moments.
constexpr qsizetype kFirstSlice = 1000;

// Walks the top level of the cache's text. Every element of the list is measured by its
// brackets and strings alone, and parsed on its own: an element cut short or damaged costs only
// itself, and the whole text is never held as one JSON document.
class Scanner
{
public:
    // Only a reference is kept, so the array must outlive the scanner and every slice `since()`
    // returns.
    explicit Scanner(const QByteArray& text)
        : m_text(text)
    {
    }

    qsizetype position() const { return m_position; }
    bool atEnd() const { return m_position >= m_text.size(); }
    // No bounds check here: each caller tests `atEnd()` before reading the current byte.
    char current() const { return m_text.at(m_position); }
    void advance() { ++m_position; }

    bool atBlank() const
    {
        return current() == ' ' || current() == '\t' || current() == '\n' || current() == '\r';
    }

    void skipBlanks()
    {
        while (!atEnd() && atBlank())
            ++m_position;
    }

    // Moves past one element: a string, an object or a list (through its brackets), or anything
    // else up to the next separator. False when the text ends inside it.
    bool skipElement()
    {
        // Reached only on a non-blank byte that is not `,`, `]` or `}`, so a quote here always
        // starts a string.
        if (current() == '"')
            return skipString();
        if (current() != '{' && current() != '[') {
            // A bare value such as `true` or `12` ends at the first blank or separator. The end of
            // the text also ends it, so this branch never reports a cut.
            while (!atEnd() && !atBlank() && current() != ',' && current() != ']'
                   && current() != '}')
                ++m_position;
            return true;
        }
        // Both kinds of bracket are counted alike, so `{"a":[1,2]}` ends at its last brace.
        // Brackets inside strings are passed over by `skipString` and never counted.
        int depth = 0;
        while (!atEnd()) {
            const char c = current();
            if (c == '"') {
                if (!skipString())
                    return false;
                // `skipString` has already stepped past the closing quote, so the loop goes on
                // without the increment below.
                continue;
            }
            ++m_position;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }

    // The slice shares the scanner's text without a copy, so it is only valid while that text
    // lives unchanged.
    QByteArray since(qsizetype start) const
    {
        return QByteArray::fromRawData(m_text.constData() + start, m_position - start);
    }

private:
    // Starts on the opening quote. A backslash skips the byte after it, so an escaped quote does
    // not end the string. Returns false when the text ends before a closing quote.
    bool skipString()
    {
        for (++m_position; !atEnd(); ++m_position) {
            if (current() == '\\') {
                ++m_position;
            } else if (current() == '"') {
                ++m_position;
                return true;
            }
        }
        return false;
    }

    const QByteArray& m_text;
    qsizetype m_position = 0;
};

// Gathers the contacts of one parse and its first damage note. `finish()` moves the result out, so
// it is called once, at the end.
class Parse
{
public:
    ContactsCache::Read result;

    // The first thing found wrong is what the log tells.
    void damaged(const QString& why)
    {
        if (result.damage.isEmpty())
            result.damage = why;
    }

    // `element` is the raw bytes of one top-level object and `at` is its offset in the whole text,
    // so errors are placed in the file. A syntax error 7 bytes into an entry at byte 500 is
    // reported at byte 507.
    void takeObject(const QByteArray& element, qsizetype at)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(element, &error);
        if (error.error != QJsonParseError::NoError) {
            damaged(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(at + error.offset));
            return;
        }
        const QJsonObject object = document.object();
        bool wrongType = false;
        // A missing key counts as right and any non-string as wrong. Either way `toString()` gives
        // an empty text for a non-string.
        const auto text = [&object, &wrongType](QLatin1String key) {
            const QJsonValue value = object.value(key);
            wrongType = wrongType || !(value.isString() || value.isUndefined());
            return value.toString();
        };
        const QString name = text(QLatin1String("name"));
        const QString email = text(QLatin1String("email"));
        QStringList phones;
        bool aPhone = false;
        const QJsonValue list = object.value(QLatin1String("phones"));
        wrongType = wrongType || !(list.isArray() || list.isUndefined());
        // `toArray()` on a non-array gives an empty list, so a wrong-typed `phones` member adds
        // nothing. Non-text phones are dropped, while empty strings are kept but do not count as a
        // phone.
        for (const QJsonValue& phone : list.toArray()) {
            wrongType = wrongType || !phone.isString();
            if (phone.isString()) {
                phones << phone.toString();
                aPhone = aPhone || !phones.last().isEmpty();
            }
        }
        // A wrong type is noted, but the entry is still kept when it has a name or a non-empty
        // phone.
        if (wrongType)
            damaged(QStringLiteral("a member of another type in the entry at byte %1").arg(at));
        if (name.isEmpty() && !aPhone) {
            damaged(QStringLiteral("no name and no phone in the entry at byte %1").arg(at));
            return;
        }
        m_builder.add(name, email, phones);
    }

    qsizetype size() const { return m_builder.size(); }
    ContactBook soFar() const { return m_builder.snapshot(); }

    ContactsCache::Read finish()
    {
        result.book = m_builder.build();
        return std::move(result);
    }

private:
    ContactBook::Builder m_builder;
};

} // namespace

// A missing file is no damage: both fields of the `Read` are empty. A failed open gives an empty
// book with the system's reason as damage. Otherwise the file is read whole into memory and parsed
// from there.
ContactsCache::Read ContactsCache::read(const QString& path, const std::function<bool()>& cancelled,
                                        const SoFar& soFar)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {ContactBook(), file.errorString()};
    const QByteArray text = file.readAll();
    file.close();
    return parse(text, cancelled, soFar);
}

ContactsCache::Read ContactsCache::parse(const QByteArray& text,
                                         const std::function<bool()>& cancelled,
                                         const SoFar& soFar)
{
    Parse parse;
    Scanner scanner(text);
    scanner.skipBlanks();
    if (scanner.atEnd() || scanner.current() != '[') {
        parse.damaged(scanner.atEnd() ? QStringLiteral("empty file")
                                      : QStringLiteral("not a list of contacts"));
        return parse.finish();
    }
    scanner.advance();
    scanner.skipBlanks();
    // An empty list `[]` closes here, and the loop below never runs.
    bool closed = !scanner.atEnd() && scanner.current() == ']';
    if (closed)
        scanner.advance();
    qsizetype nextSlice = kFirstSlice;
    // `n` counts passes of the loop, including passes that only skip a stray separator. Each pass
    // moves at least one byte, so the loop always ends.
    for (qsizetype n = 1; !closed; ++n) {
        // A cancelled read returns an empty `Read` with no damage, dropping every contact gathered
        // so far.
        if (cancelled && n % kEntriesPerCheck == 0 && cancelled())
            return {};
        scanner.skipBlanks();
        if (scanner.atEnd()) {
            parse.damaged(QStringLiteral("cut short at byte %1").arg(scanner.position()));
            break;
        }
        const qsizetype start = scanner.position();
        const char first = scanner.current();
        // A separator where an entry should be is stepped over and noted. A `]` here still closes
        // the list, so `[{..},]` costs one note and no contact.
        if (first == ',' || first == ']' || first == '}') {
            parse.damaged(QStringLiteral("no entry at byte %1").arg(start));
            scanner.advance();
            closed = first == ']';
            continue;
        }
        if (!scanner.skipElement()) {
            parse.damaged(QStringLiteral("cut short in the entry at byte %1").arg(start));
            break;
        }
        // Only objects become contacts. A string, number or list at the top level is skipped whole
        // and noted.
        if (first == '{') {
            parse.takeObject(scanner.since(start), start);
            // The size grows by at most one per entry, so with `kFirstSlice` at 1000 the callback
            // fires exactly at 1000, then 2000, 4000 and so on.
            if (soFar && parse.size() >= nextSlice) {
                soFar(parse.soFar());
                nextSlice *= 2;
            }
        } else {
            parse.damaged(QStringLiteral("the entry at byte %1 is not a contact").arg(start));
        }
        scanner.skipBlanks();
        if (scanner.atEnd()) {
            parse.damaged(QStringLiteral("cut short at byte %1").arg(scanner.position()));
            break;
        }
        if (scanner.current() == ',' || scanner.current() == ']') {
            closed = scanner.current() == ']';
            scanner.advance();
        } else {
            // Read on from there as the next entry: a missing comma costs nothing more.
            parse.damaged(QStringLiteral("',' or ']' expected at byte %1").arg(scanner.position()));
        }
    }
    // Only blanks may follow the closing `]`. After a cut-short break the scanner is already at
    // the end, so no second note is added.
    scanner.skipBlanks();
    if (!scanner.atEnd())
        parse.damaged(QStringLiteral("text after the list at byte %1").arg(scanner.position()));
    return parse.finish();
}

bool ContactsCache::write(const QString& path, const ContactBook& book, QString* failure)
{
    // One object at a time: the whole book as one JSON document would cost many times its text.
    QByteArray text("[");
    book.forEachInSavedOrder([&text, &book](qsizetype index) {
        // Before the first object `text` holds only `[`, so its size tells whether a comma is due.
        if (text.size() > 1)
            text += ',';
        text += QJsonDocument(QJsonObject{
                                  {QStringLiteral("email"), book.email(index).toString()},
                                  {QStringLiteral("name"), book.name(index).toString()},
                                  {QStringLiteral("phones"),
                                   QJsonArray::fromStringList(book.phones(index))},
                              })
                    .toJson(QJsonDocument::Compact);
    });
    text += ']';
    return writeWhole(path, text, failure);
}

// The new name sits in the same folder as `path`, stamped with the current UTC time to the second.
// When that name is taken, `-2`, `-3` and so on are tried until one is free.
QString ContactsCache::keepAside(const QString& path)
{
    const QString stem = QFileInfo(path).dir().filePath(
        QStringLiteral("contacts-cache.damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString target = stem + QStringLiteral(".json");
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QStringLiteral("-%1.json").arg(n);
    // A failed rename leaves the file where it was and returns an empty text. `makePrivate` runs
    // only on a file that was moved.
    if (!QFile::rename(path, target))
        return QString();
    makePrivate(target);
    return target;
}

} // namespace ztl
