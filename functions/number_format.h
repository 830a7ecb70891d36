// SPDX-License-Identifier: MIT
// Reading and writing floating-point numbers the way the language always has.
#pragma once

#include <optional>

#include "base/text.h"

// The float rule: optional leading blanks, an optional sign, digits with an optional
// "." and fraction digits, an optional exponent ("E" or "e", optional sign, digits);
// nothing may follow. The point is always "."; the text may not end with the point or
// right after the "E", and the mantissa's digits may be absent altogether (".5" is 0.5,
// "E5" is 0). Empty text is not a number.
std::optional<double> ParseFloatRule(TextView text);

// The general format: 15 significant digits, trailing zeros dropped, scientific when
// the decimal exponent is above 15 or below -3 ("1E20", "1.5E-7"), otherwise fixed
// ("1234.5", "0.0001"). The decimal point is the user's locale separator.
Text GeneralFormat(double value);

// FORMAT's fixed-point writing of value with the format "%-" + layout + "f": layout is an
// optional width and an optional "." with the number of decimals (2 when the layout gives
// none, or more than 18). Values of 1E18 and above in size are written in scientific
// notation. Leading and trailing blanks are removed. Nothing when layout is not a valid
// format.
std::optional<Text> FixedFormat(double value, TextView layout);

// The user's locale decimal separator ("." unless the locale says otherwise).
char32_t DecimalSeparator();
