#include "FuzzMutator.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr qsizetype kMaxSize = 8192;

// What the readers' formats are made of: JSON, form and Engine.IO punctuation, line ends, the
// words the service answers with, and numbers at the edges.
const char* const kFormatTokens[] = {
    "\"", "{", "}", "[", "]", ":", ",", "\\", "\\u0000", "\n", "\r\n", " ", "\t", "=", "&", ";",
    "<", ">", "42", "2", "3", "4", "OK", "KO", "ok", "null", "true", "false", "status", "1", "0",
    "-1", "4294967296", "1e309", "-0", "0.5", "%00", "\xff", "\xc3\xa9", "BEGIN:VCARD",
    "END:VCARD", "TEL:", "FN:",
};

} // namespace

FuzzMutator::FuzzMutator(std::uint64_t randomSeed, QList<QByteArray> seeds)
    : m_random(randomSeed)
    , m_seeds(std::move(seeds))
{
    for (const char* token : kFormatTokens)
        m_tokens << QByteArray(token);
    // The seeds' own words (field names, event names, status words), in the order met.
    QSet<QByteArray> seen;
    for (const QByteArray& seed : std::as_const(m_seeds)) {
        QByteArray word;
        for (qsizetype i = 0; i <= seed.size(); ++i) {
            const char c = i < seed.size() ? seed.at(i) : '\0';
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-') {
                word += c;
                continue;
            }
            if (word.size() >= 2 && word.size() <= 24 && !seen.contains(word)) {
                seen.insert(word);
                m_tokens << word;
            }
            word.clear();
        }
    }
}

std::uint64_t FuzzMutator::below(std::uint64_t bound)
{
    return bound == 0 ? 0 : m_random() % bound;
}

QByteArray FuzzMutator::token()
{
    return m_tokens.at(qsizetype(below(std::uint64_t(m_tokens.size()))));
}

FuzzMutator::Input FuzzMutator::next()
{
    Input input;
    input.seedIndex = qsizetype(below(std::uint64_t(m_seeds.size())));
    input.data = m_seeds.at(input.seedIndex);
    const std::uint64_t changes = 1 + below(4);
    for (std::uint64_t i = 0; i < changes; ++i)
        change(input.data);
    if (input.data.size() > kMaxSize)
        input.data.truncate(kMaxSize);
    return input;
}

void FuzzMutator::change(QByteArray& data)
{
    const auto size = std::uint64_t(data.size());
    const auto at = qsizetype(below(size + 1)); // a position, the end included
    const auto inside = qsizetype(below(size)); // a byte's position
    switch (below(9)) {
    case 0: // drop a few bytes
        if (size > 0)
            data.remove(inside, qsizetype(1 + below(std::min<std::uint64_t>(8, size - std::uint64_t(inside)))));
        break;
    case 1: { // add a few random bytes
        QByteArray bytes;
        for (std::uint64_t n = 1 + below(4); n > 0; --n)
            bytes += char(below(256));
        data.insert(at, bytes);
        break;
    }
    case 2: // change a byte
        if (size > 0)
            data[inside] = char(below(256));
        break;
    case 3: // flip a bit
        if (size > 0)
            data[inside] = char(data.at(inside) ^ (1 << below(8)));
        break;
    case 4: // put a word in
        data.insert(at, token());
        break;
    case 5: { // write a word over what is there
        const QByteArray word = token();
        data.replace(at, word.size(), word);
        break;
    }
    case 6: { // replace a number
        qsizetype start = at;
        while (start < data.size() && !(data.at(start) >= '0' && data.at(start) <= '9'))
            ++start;
        qsizetype end = start;
        while (end < data.size() && data.at(end) >= '0' && data.at(end) <= '9')
            ++end;
        const std::uint64_t magnitude = std::uint64_t(1) << below(64);
        data.replace(start, end - start, QByteArray::number(qulonglong(below(magnitude) + below(2))));
        break;
    }
    case 7: // copy a part of the input elsewhere in it
        if (size > 0)
            data.insert(at, data.mid(inside, qsizetype(1 + below(std::min<std::uint64_t>(64, size - std::uint64_t(inside))))));
        break;
    default: { // join the front of this input to the back of another seed
        const QByteArray& other = m_seeds.at(qsizetype(below(std::uint64_t(m_seeds.size()))));
        data = data.left(at) + other.mid(qsizetype(below(std::uint64_t(other.size()) + 1)));
        break;
    }
    }
}
