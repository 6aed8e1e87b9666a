/*
 * Turns a text into a part of a file name, byte by byte: each bad byte becomes one "_", so only
 * the cut to maxBytes changes the length.
 */
#include "graphics/SafeFileName.h"

namespace gw {

std::string SafeFileNamePart(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        const bool bad = u < 0x20 || u == 0x7F || ch == '/' || ch == '\\' || ch == '<' ||
                         ch == '>' || ch == ':' || ch == '"' || ch == '|' || ch == '?' ||
                         ch == '*' || (ch == '.' && !out.empty() && out.back() == '.');
        out.push_back(bad ? '_' : ch);
    }
    if (out.size() > maxBytes) {
        size_t cut = maxBytes;
        // Do not split a UTF-8 sequence: step back over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    // Runs after the cut, which can leave a dot or space at the end that stood inside the text
    // before.
    for (size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i)
        out[i - 1] = '_';
    return out;
}

}  // namespace gw
