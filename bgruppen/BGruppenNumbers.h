#pragma once
// Number conversions of BGruppen.dat values and dialog texts: "." is the decimal separator,
// leading blanks are allowed, nothing may follow the number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

// Leading blanks, an optional sign, decimal digits; nothing after them; within int32.
std::optional<int32_t> ParseInteger(std::string_view text);
// Leading blanks, an optional sign, digits with an optional "." and fraction, an optional
// exponent; finite and within the range of a single.
std::optional<float> ParseDecimal(std::string_view text);

// The same, throwing ConversionError with a message that names the text and, when given,
// where it stands.
int32_t ToInteger(std::string_view text, std::string_view where = {});
float ToDecimal(std::string_view text, std::string_view where = {});

// A text from a file or the user shown in a message: UTF-8, cut to a readable length.
std::string QuoteForMessage(std::string_view text);

}  // namespace gw
