#include "api/NumberMatch.h"

#include "api/DialPrefixTable.h"

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <string>

namespace ztl {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The fewest digits two numbers that differ by more than their form have in common at their end
// before one is taken for a shortened writing of the other.
constexpr qsizetype kShortestNational = 6;

// The number as the library reads it, with an international "00" (anywhere among the leading
// digits, "+00" included) written as "+".
std::string written(const QString& number)
{
    const QString digits = digitsOnly(number);
    if (digits.startsWith(QLatin1String("00")))
        return QString(QLatin1Char('+') + digits.mid(2)).toStdString();
    return number.trimmed().toStdString();
}

qsizetype commonEnd(const QString& a, const QString& b)
{
    const QString first = digitsOnly(a);
    const QString second = digitsOnly(b);
    const auto mismatch = std::mismatch(first.crbegin(), first.crend(), second.crbegin(),
                                        second.crend());
    return mismatch.first - first.crbegin();
}

} // namespace

bool NumberMatch::same(const QString& a, const QString& b, const QString& region)
{
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const std::string first = written(a);
    const std::string second = written(b);
    PhoneNumber firstNumber;
    PhoneNumber secondNumber;
    const std::string from = region.toStdString();
    // Without a region, a number written without its country code is taken as of the other's
    // country.
    const PhoneNumberUtil::MatchType match =
        !region.isEmpty() && util.Parse(first, from, &firstNumber) == PhoneNumberUtil::NO_PARSING_ERROR
                && util.Parse(second, from, &secondNumber) == PhoneNumberUtil::NO_PARSING_ERROR
            ? util.IsNumberMatch(firstNumber, secondNumber)
            : util.IsNumberMatchWithTwoStrings(first, second);
    switch (match) {
    case PhoneNumberUtil::EXACT_MATCH:
    case PhoneNumberUtil::NSN_MATCH:
        return true;
    case PhoneNumberUtil::SHORT_NSN_MATCH:
        // One national number ends the other: a local writing without its area code, a number
        // of a plan that grew longer (Côte d'Ivoire's 8 digits became 10), or a leading zero
        // kept or dropped.
        return commonEnd(a, b) >= kShortestNational;
    case PhoneNumberUtil::INVALID_NUMBER:
    case PhoneNumberUtil::NO_MATCH:
        return false;
    }
    return false;
}

QString NumberMatch::regionOf(const QString& number)
{
    return countryForNumber(number).section(QLatin1Char('+'), 1);
}

} // namespace ztl
