/*
 * Both methods report whether the visible text changed, so callers signal only a real change.
 */
#include "app/LocalText.h"

namespace ztl {

bool LocalText::replaceWith(const LocalText& other)
{
    const bool changed = other.m_text != m_text;
    *this = other;
    return changed;
}

bool LocalText::retranslate()
{
    if (!m_make)
        return false;
    QString text = m_make();
    if (text == m_text)
        return false;
    m_text = std::move(text);
    return true;
}

} // namespace ztl
