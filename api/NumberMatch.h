#pragma once

#include <QString>

namespace ztl {

// Whether two ways of writing a phone number name one number, by the numbering plans' rules
// (the phone-number library's matching): blanks, dots, dashes, "(0)", a trunk prefix, "+" or an
// international prefix, a national or an international form. A number whose digits start with
// "00" is international whatever the region, as everywhere in this program.
class NumberMatch
{
public:
    // `region` (ISO 3166-1 alpha-2, empty when unknown) is where a number written without its
    // country code is dialled from. A shortened writing of a number (one national number ends
    // the other in 6 digits or more) counts as the same: a send to it may charge twice.
    static bool same(const QString& a, const QString& b, const QString& region = QString());
    // The region of an international number by the dialling-prefix table ("FR" for
    // "+33 6 …"); empty for a national one.
    static QString regionOf(const QString& number);
};

} // namespace ztl
