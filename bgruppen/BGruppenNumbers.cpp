/*
 * Turns the texts of numbers into int32 and float values and builds the error messages for texts
 * that are not numbers. ParseInteger and ParseDecimal report a refusal as an empty optional;
 * ToInteger and ToDecimal call them and turn that refusal into a ConversionError quoting the text.
 * The functions share no state.
 */
#include "bgruppen/BGruppenNumbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/Text.h"

namespace gw {

namespace {

size_t SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Where(std::string_view where) {
    return where.empty() ? std::string() : " (" + std::string(where) + ")";
}

}  // namespace

std::optional<int32_t> ParseInteger(std::string_view text) {
    size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return std::nullopt;
    // The sum is kept in 64 bits and checked after each digit, so it cannot overflow however long
    // the text is. One more than the int32 maximum passes here, because "-2147483648" needs it;
    // the range check after the sign is applied refuses the positive 2147483648.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> ParseDecimal(std::string_view text) {
    size_t i = SkipBlanks(text);
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits before and after the point are counted together, so "5." and ".5" pass while "." or a
    // lone sign does not.
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    // Checking the form first also keeps out "inf" and "nan", which from_chars would accept.
    if (i != text.size())
        return std::nullopt;
    // from_chars takes no leading "+".
    std::string_view number = text.substr(start);
    if (number.front() == '+')
        number.remove_prefix(1);
    float value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string QuoteForMessage(std::string_view text) {
    constexpr size_t kMax = 60;
    // The limit counts bytes of the raw text, before the conversion to UTF-8; control characters
    // such as line breaks become blanks so that the message stays on one line.
    std::string cut(text.substr(0, kMax));
    for (char& c : cut)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    std::string quoted(1, '"');
    quoted += ConvertToUtf8(cut);
    if (text.size() > kMax)
        quoted += "...";
    quoted += '"';
    return quoted;
}

int32_t ToInteger(std::string_view text, std::string_view where) {
    if (auto v = ParseInteger(text))
        return *v;
    throw ConversionError(QuoteForMessage(text) + " is an invalid integer" + Where(where));
}

float ToDecimal(std::string_view text, std::string_view where) {
    if (auto v = ParseDecimal(text))
        return *v;
    throw ConversionError(QuoteForMessage(text) + " is an invalid floating point number" +
                          Where(where));
}

}  // namespace gw
