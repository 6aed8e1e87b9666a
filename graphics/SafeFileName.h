#pragma once
// Container texts that become part of a file name (the TITLE of an effect group) are made safe,
// so that an export can never write outside its directory or trip over a reserved character.
#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

// The UTF-8 text with every path separator, control character and character reserved on
// common file systems (< > : " | ? *) replaced by "_", each dot that follows a dot replaced
// by "_" (no ".."), trailing dots and spaces replaced by "_", and cut to at most maxBytes
// bytes at a character boundary.
std::string SafeFileNamePart(std::string_view text, size_t maxBytes = 200);

}  // namespace gw
