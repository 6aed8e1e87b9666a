#pragma once
// Text helpers: encoding conversion, text lists, resource line access.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

using TextList = std::vector<std::string>;

// Valid UTF-8 stays as it is; anything else is taken as Windows-1252.
std::string ConvertToUtf8(std::string_view line);
void ConvertListToUtf8(TextList& list);
bool IsValidUtf8(std::string_view text);

// Reads a text file line by line (CR LF, LF or CR ends a line). Throws FileError.
TextList LoadTextList(const std::filesystem::path& path);
TextList SplitLines(std::string_view text);

// Line n of a text list, or a RangeError that names the list.
const std::string& ListLine(const TextList& list, int n, std::string_view listName);

// Writes bytes to a temporary file beside path and renames it over path. Throws FileError.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);

}  // namespace gw
