/*
 * Turns INI text into a map of sections, each a map of keys to values, with section and key names
 * stored in lower case; Find lowers its arguments the same way. Parse works on text in memory and
 * Load streams a file, but both split at CR or LF and pass single lines to AddLine, which keeps
 * the current section in a string owned by the caller. A CRLF pair yields an extra empty line,
 * which AddLine ignores.
 */
#include "core/Ini.h"

#include <unistd.h>

#include <cerrno>

#include "core/Errors.h"
#include "core/Text.h"

namespace gw {

namespace {

// Only the letters A to Z change; other bytes, such as those of umlauts, must match exactly.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

void TIniFile::AddLine(std::string_view line, std::string& section) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return;
    if (line.front() == '[') {
        // "[ Main ] x" selects the section "main". Without a closing bracket the current section
        // stays.
        const size_t close = line.find(']');
        if (close != std::string_view::npos)
            section = Lower(Trim(line.substr(1, close - 1)));
        return;
    }
    // Only the first "=" splits: "a = b=c" gives the key "a" the value "b=c". Keys ahead of the
    // first header belong to the section with the empty name.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    const std::string key = Lower(Trim(line.substr(0, eq)));
    if (key.empty())
        return;
    // The first occurrence of a key wins.
    sections_[section].try_emplace(key, std::string(Trim(line.substr(eq + 1))));
}

TIniFile TIniFile::Parse(std::string_view text) {
    TIniFile ini;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end - start <= kMaxLine)
            ini.AddLine(text.substr(start, end - start), section);
        start = end + 1;
    }
    return ini;
}

TIniFile TIniFile::Load(const std::filesystem::path& path) {
    TIniFile ini;
    std::optional<TInputFile> f;
    try {
        f = OpenInputFile(path);
    } catch (const FileError&) {
        // Not a regular file, or not readable: read as an empty file.
    }
    if (!f)
        return ini;
    // Streamed in blocks so that an endless line is skipped without being held in memory.
    std::string section;
    std::string line;
    bool overlong = false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f->Fd(), buf, sizeof buf);
        // An interrupted read is repeated. Another error ends the loop as the end of the file
        // does, and the lines read so far are kept.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            const char c = buf[i];
            if (c == '\r' || c == '\n') {
                if (!overlong)
                    ini.AddLine(line, section);
                line.clear();
                overlong = false;
            } else if (!overlong) {
                if (line.size() >= kMaxLine) {
                    overlong = true;
                    line.clear();
                } else {
                    line += c;
                }
            }
        }
    }
    // The last line may end without a line break.
    if (!overlong)
        ini.AddLine(line, section);
    return ini;
}

std::optional<std::string> TIniFile::Find(std::string_view section, std::string_view key) const {
    const auto s = sections_.find(Lower(section));
    if (s == sections_.end())
        return std::nullopt;
    const auto k = s->second.find(Lower(key));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

}  // namespace gw
