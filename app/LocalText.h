#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

namespace ztl {

// A text for the user that follows the interface language. A translated sentence is kept as
// the way it is made (the translation with its arguments), so that it can be made again once
// the language changes; a text from outside (the service's own words) stays as it came.
class LocalText
{
public:
    LocalText() = default;
    // A text that reads the same in every language.
    LocalText(const QString& fixed)
        : m_text(fixed)
    {
    }
    // A text made now, and made again by retranslate().
    template <typename Make,
              std::enable_if_t<std::is_invocable_r_v<QString, Make>, int> = 0>
    LocalText(Make make)
        : m_make(std::move(make))
        , m_text(m_make())
    {
    }

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Two texts are the same when they read the same now.
    bool operator==(const LocalText& other) const { return m_text == other.m_text; }
    bool operator!=(const LocalText& other) const { return !(*this == other); }

    // Takes the other's text and the way it is made; true when the text reads differently.
    bool replaceWith(const LocalText& other);
    // Makes the text again in the language now in force; true when it reads differently.
    bool retranslate();

private:
    std::function<QString()> m_make;
    QString m_text;
};

} // namespace ztl
