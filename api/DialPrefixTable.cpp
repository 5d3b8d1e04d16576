/*
 * Finds the country of an international phone number by scanning a fixed table of calling codes,
 * three-digit ones first, and taking the first row whose code starts the number's digits.
 * countryForNumber decides first whether the number is international at all: a leading "+" or "00"
 * in the text, or "00" at the start of its digits once digitsOnly has stripped everything else.
 */
#include "api/DialPrefixTable.h"

namespace ztl {

const std::array<DialPrefix, 199> dialPrefixTable = {{
    // Three-digit calling codes.
    {"212", "MA"}, {"213", "DZ"}, {"216", "TN"}, {"218", "LY"}, {"220", "GM"}, {"221", "SN"},
    {"222", "MR"}, {"223", "ML"}, {"224", "GN"}, {"225", "CI"}, {"226", "BF"}, {"227", "NE"},
    {"228", "TG"}, {"229", "BJ"}, {"230", "MU"}, {"231", "LR"}, {"232", "SL"}, {"233", "GH"},
    {"234", "NG"}, {"235", "TD"}, {"236", "CF"}, {"237", "CM"}, {"238", "CV"}, {"239", "ST"},
    {"240", "GQ"}, {"241", "GA"}, {"242", "CG"}, {"243", "CD"}, {"244", "AO"}, {"245", "GW"},
    {"248", "SC"}, {"249", "SD"}, {"250", "RW"}, {"251", "ET"}, {"252", "SO"}, {"253", "DJ"},
    {"254", "KE"}, {"255", "TZ"}, {"256", "UG"}, {"257", "BI"}, {"258", "MZ"}, {"260", "ZM"},
    {"261", "MG"}, {"262", "RE"}, {"263", "ZW"}, {"264", "NA"}, {"265", "MW"}, {"266", "LS"},
    {"267", "BW"}, {"268", "SZ"}, {"269", "KM"}, {"290", "SH"}, {"291", "ER"}, {"297", "AW"},
    {"298", "FO"}, {"299", "GL"}, {"350", "GI"}, {"351", "PT"}, {"352", "LU"}, {"353", "IE"},
    {"354", "IS"}, {"355", "AL"}, {"356", "MT"}, {"357", "CY"}, {"358", "FI"}, {"359", "BG"},
    {"370", "LT"}, {"371", "LV"}, {"372", "EE"}, {"373", "MD"}, {"374", "AM"}, {"375", "BY"},
    {"376", "AD"}, {"377", "MC"}, {"378", "SM"}, {"380", "UA"}, {"381", "RS"}, {"382", "ME"},
    {"385", "HR"}, {"386", "SI"}, {"387", "BA"}, {"389", "MK"}, {"420", "CZ"}, {"421", "SK"},
    {"423", "LI"}, {"500", "FK"}, {"501", "BZ"}, {"502", "GT"}, {"503", "SV"}, {"504", "HN"},
    {"505", "NI"}, {"506", "CR"}, {"507", "PA"}, {"508", "PM"}, {"509", "HT"}, {"590", "GP"},
    {"591", "BO"}, {"592", "GY"}, {"593", "EC"}, {"594", "GF"}, {"595", "PY"}, {"596", "MQ"},
    {"597", "SR"}, {"598", "UY"}, {"599", "CW"}, {"670", "TL"}, {"672", "NF"}, {"673", "BN"},
    {"674", "NR"}, {"675", "PG"}, {"676", "TO"}, {"677", "SB"}, {"678", "VU"}, {"679", "FJ"},
    {"680", "PW"}, {"681", "WF"}, {"682", "CK"}, {"683", "NU"}, {"685", "WS"}, {"686", "KI"},
    {"687", "NC"}, {"688", "TV"}, {"689", "PF"}, {"850", "KP"}, {"852", "HK"}, {"853", "MO"},
    {"855", "KH"}, {"856", "LA"}, {"880", "BD"}, {"886", "TW"}, {"960", "MV"}, {"961", "LB"},
    {"962", "JO"}, {"963", "SY"}, {"964", "IQ"}, {"965", "KW"}, {"966", "SA"}, {"967", "YE"},
    {"968", "OM"}, {"970", "PS"}, {"971", "AE"}, {"972", "IL"}, {"973", "BH"}, {"974", "QA"},
    {"975", "BT"}, {"976", "MN"}, {"977", "NP"}, {"992", "TJ"}, {"993", "TM"}, {"994", "AZ"},
    {"995", "GE"}, {"996", "KG"}, {"998", "UZ"},
    // Two-digit calling codes.
    {"20", "EG"}, {"27", "ZA"}, {"30", "GR"}, {"31", "NL"}, {"32", "BE"}, {"33", "FR"},
    {"34", "ES"}, {"36", "HU"}, {"39", "IT"}, {"40", "RO"}, {"41", "CH"}, {"43", "AT"},
    {"44", "GB"}, {"45", "DK"}, {"46", "SE"}, {"47", "NO"}, {"48", "PL"}, {"49", "DE"},
    {"51", "PE"}, {"52", "MX"}, {"53", "CU"}, {"54", "AR"}, {"55", "BR"}, {"56", "CL"},
    {"57", "CO"}, {"58", "VE"}, {"60", "MY"}, {"61", "AU"}, {"62", "ID"}, {"63", "PH"},
    {"64", "NZ"}, {"65", "SG"}, {"66", "TH"}, {"81", "JP"}, {"82", "KR"}, {"84", "VN"},
    {"86", "CN"}, {"90", "TR"}, {"91", "IN"}, {"92", "PK"}, {"93", "AF"}, {"94", "LK"},
    {"95", "MM"}, {"98", "IR"},
    // One-digit calling codes.
    {"1", "US"}, {"7", "RU"},
}};

// Keeps each character QChar::isDigit accepts and drops the rest, so "+33 (0)6 12" gives "330612".
QString digitsOnly(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

QString countryForNumber(const QString& number)
{
    const QString trimmed = number.trimmed();
    // Blank input is never international and gives an empty key.
    if (trimmed.isEmpty())
        return {};
    bool international =
        trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1String("00"));
    QString digits = digitsOnly(trimmed);
    // Catches a "00" behind other characters, as in "+00 33 6…" or "(00) 44…": the digits are read
    // without it and the number counts as international.
    if (digits.startsWith(QLatin1String("00"))) {
        digits.remove(0, 2);
        international = true;
    }
    // A national number such as "06 12 34 56 78" has no country code to look up, so it gets no
    // key.
    if (!international)
        return {};
    for (const DialPrefix& row : dialPrefixTable) {
        const QLatin1String prefix(row.dialPrefix);
        // The number must have a digit past the code: "+33" alone matches no row. Example: "0044
        // 20 7946" gives digits "44207946"; no three-digit row starts them, so the row "44" yields
        // "44+GB".
        if (digits.size() > prefix.size() && digits.startsWith(prefix))
            return prefix + QLatin1Char('+') + QLatin1String(row.iso2);
    }
    return {};
}

} // namespace ztl
