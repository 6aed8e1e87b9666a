#pragma once
// The catalogue of the messages Gildwerk words itself (errors, status lines, questions, hints),
// with the form the interface shows. The program builds its messages in English, as the
// command line prints them; the windows show them through the catalogue, in German.
//
// File format (UTF-8, lines ended by LF or CR LF): an entry is an "en: " line, the message as
// the program builds it, followed by a "de: " line, its German form. %1, %2, ... (as in Qt's
// QString::arg) stand for the variable parts (numbers, paths, names, a nested message); the
// German form has the same ones, in any order. "\n" in either text is a line break. Blank
// lines and lines starting with "#" are ignored.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

inline constexpr const char* kMessageCatalogueFile = "AMessages.txt";

class TMessageCatalogue {
  public:
    struct TEntry {
        std::string english;
        std::string german;
    };

    // Reads the entries of a catalogue text. Lines that do not fit the format are listed in
    // Problems() and otherwise ignored; a later entry for the same English text replaces the
    // earlier one.
    static TMessageCatalogue Parse(std::string_view text);
    // The catalogue file in the program folder; a missing or unreadable file gives an empty
    // catalogue, so every message stays English.
    static TMessageCatalogue Load(const std::filesystem::path& file);

    // The German form of a message template (exact text with %n placeholders), or empty when
    // the catalogue has none.
    std::string Translate(std::string_view english) const;

    // The German form of a finished message: the first entry whose template matches the whole
    // text (each %n taking the shortest text that lets the rest match) gives the German form,
    // with the variable parts put in; a variable part that is itself a catalogue message is
    // translated too (a file error's reason, the error inside "Item 5 (...): ..."). A message
    // that no entry matches comes back as it is.
    std::string Localize(std::string_view message) const;

    const std::vector<TEntry>& Entries() const { return entries_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    bool Empty() const { return entries_.empty(); }

  private:
    struct TPattern {
        std::vector<std::string> literals;  // one more than placeholders
        std::vector<int> numbers;           // the placeholder numbers, in template order
        // How specific the template is: the length of its fixed beginning, then of all its
        // fixed text.
        std::pair<size_t, size_t> rank{0, 0};
    };
    bool MatchEntry(size_t index, std::string_view message, std::vector<std::string>& parts) const;
    std::string LocalizeDepth(std::string_view message, int depth) const;

    std::vector<TEntry> entries_;
    std::vector<TPattern> patterns_;
    std::vector<std::string> problems_;
    // The entries by the first byte of their fixed beginning; those that begin with a
    // placeholder are tried for every message.
    std::array<std::vector<size_t>, 256> byFirstByte_;
    std::vector<size_t> openStart_;
};

// The numbers of the %n placeholders (n = 1 .. 99) in a template, in the order they appear; a
// "%" not followed by a digit is a plain percent sign.
std::vector<int> MessagePlaceholders(std::string_view text);

// Puts the parts into a template: %n becomes parts[n - 1]; a %n without a part stays as it is.
std::string FillMessage(std::string_view text, const std::vector<std::string>& parts);

}  // namespace gw
