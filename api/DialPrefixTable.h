#pragma once

#include <QString>

#include <array>

namespace ztl {

// One row of the dialling-prefix table: an E.164 country calling code and its ISO 3166-1
// alpha-2 country code.
struct DialPrefix
{
    const char* dialPrefix;
    const char* iso2;
};

// Longest prefixes first, so the first row that fits is the right one.
extern const std::array<DialPrefix, 199> dialPrefixTable;

// The tariff lookup key ("33+FR") of an international number ("+33 …" or "0033 …"), or an
// empty text when the number is national or no row fits.
QString countryForNumber(const QString& number);

// The characters of the text that are digits, in order.
QString digitsOnly(const QString& text);

} // namespace ztl
