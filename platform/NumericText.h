// Numbers typed by the user: one strict rule, the same on every locale.
#pragma once

#include <string_view>

namespace platform {

// True when the text is a decimal number: optional blanks around it, an
// optional sign, digits with at most one '.', at least one digit, and an
// optional exponent (e or E, optional sign, digits). No thousands
// separators, hex, currency, "inf" or "nan"; a result that overflows a
// double is refused. The value is written only on success.
bool ParseNumber(std::string_view text, double& value);


}  // namespace platform
