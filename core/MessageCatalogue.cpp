/*
 * Turns English messages into German ones with a catalogue of message patterns read from text.
 * Parse checks pairs of "en: " and "de: " lines, splits each accepted English text at its
 * placeholders and files it by its first byte or, if it opens with a placeholder, in a separate
 * list. Localize tries only the entries these lists offer for a message, cuts the variable parts
 * out of the best match, localizes those in turn and puts them into the German text. Entries and
 * patterns are parallel arrays, so one index must serve both.
 */
#include "core/MessageCatalogue.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/Text.h"

namespace gw {

namespace {

// Longer messages are shown as they are: matching them costs more than a translation is worth.
constexpr size_t kMaxLocalizedLength = 4096;
// A variable part is looked up again at most this deep (an error inside an item's error).
constexpr int kMaxNesting = 3;

// Length of the placeholder at text[i] ("%" and one or two digits, value 1 .. 99), or 0.
size_t PlaceholderAt(std::string_view text, size_t i, int* number) {
    if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9')
        return 0;
    // At most two digits are read: "%123" is placeholder 12 followed by a plain "3", and "%01" is
    // number 1 with length 3.
    int n = text[i + 1] - '0';
    size_t len = 2;
    if (i + 2 < text.size() && text[i + 2] >= '0' && text[i + 2] <= '9') {
        n = n * 10 + (text[i + 2] - '0');
        len = 3;
    }
    // Numbers start at 1 because callers use n - 1 as an index; "%0" and "%00" stay ordinary text.
    if (n == 0)
        return 0;
    *number = n;
    return len;
}

std::string_view StripLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The text of an "en: " or "de: " line: a backslash followed by "n" is a line break.
std::string EntryText(std::string_view line) {
    std::string text;
    // The caller has already matched the four-character prefix. A backslash before another
    // character, or at the end of the line, is kept as it stands.
    for (size_t i = 4; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

}  // namespace

// Keeps text order and duplicates; Parse sorts two such lists to compare them.
std::vector<int> MessagePlaceholders(std::string_view text) {
    std::vector<int> numbers;
    for (size_t i = 0; i < text.size();) {
        int n = 0;
        const size_t len = PlaceholderAt(text, i, &n);
        if (len) {
            numbers.push_back(n);
            i += len;
        } else {
            ++i;
        }
    }
    return numbers;
}

// parts[0] belongs to %1. A placeholder with no part stays visible: with two parts, "%3" is copied
// unchanged. Inserted parts are not scanned again, so a "%1" inside a file name is not replaced.
std::string FillMessage(std::string_view text, const std::vector<std::string>& parts) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        int n = 0;
        const size_t len = PlaceholderAt(text, i, &n);
        if (len && static_cast<size_t>(n) <= parts.size()) {
            out += parts[static_cast<size_t>(n - 1)];
            i += len;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A bad line or pair is recorded in problems_ with its line number and skipped; the remaining
// lines are still read.
TMessageCatalogue TMessageCatalogue::Parse(std::string_view text) {
    TMessageCatalogue cat;
    std::string pendingEnglish;
    int pendingLine = 0;
    bool pending = false;
    int lineNo = 0;
    auto problem = [&](int line, const std::string& what) {
        cat.problems_.push_back("line " + std::to_string(line) + ": " + what);
    };
    size_t pos = 0;
    // With no further line break, end becomes text.size() and pos one more, which ends the loop.
    // The last line therefore needs no line break, and a text that ends with one just gives an
    // extra empty line.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = StripLineEnd(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // Skipped lines leave the pending English text alone, so blank lines and remarks may stand
        // between the two halves of a pair.
        if (line.empty() || line.front() == '#')
            continue;
        if (line.starts_with("en: ")) {
            if (pending)
                problem(pendingLine, "English text without a German one");
            pendingEnglish = EntryText(line);
            pendingLine = lineNo;
            pending = true;
            continue;
        }
        if (!line.starts_with("de: ")) {
            problem(lineNo, "neither \"en: \" nor \"de: \"");
            continue;
        }
        if (!pending) {
            problem(lineNo, "German text without an English one");
            continue;
        }
        // Cleared before the checks, so a rejected pair is reported once and not again as English
        // without German.
        pending = false;
        std::string german = EntryText(line);
        if (!IsValidUtf8(german) || !IsValidUtf8(pendingEnglish)) {
            problem(pendingLine, "not UTF-8");
            continue;
        }
        std::vector<int> en = MessagePlaceholders(pendingEnglish);
        std::vector<int> de = MessagePlaceholders(german);
        // Sorting lets the German text use its placeholders in another order, while a missing,
        // extra or repeated one still differs.
        std::sort(en.begin(), en.end());
        std::sort(de.begin(), de.end());
        if (en != de) {
            problem(pendingLine, "the German text has other placeholders than the English one");
            continue;
        }
        // The parts between placeholders must tell where one variable part ends.
        TPattern pat;
        // There is one more literal than there are numbers, and the outer ones may be empty: "Item
        // %1: %2" gives "Item ", ": " and "" with the numbers 1 and 2.
        std::string literal;
        bool adjacent = false;
        bool lastWasPlaceholder = false;
        for (size_t i = 0; i < pendingEnglish.size();) {
            int n = 0;
            const size_t len = PlaceholderAt(pendingEnglish, i, &n);
            if (len) {
                adjacent = adjacent || lastWasPlaceholder;
                pat.literals.push_back(std::move(literal));
                literal.clear();
                pat.numbers.push_back(n);
                lastWasPlaceholder = true;
                i += len;
            } else {
                literal += pendingEnglish[i++];
                lastWasPlaceholder = false;
            }
        }
        pat.literals.push_back(std::move(literal));
        const std::set<int> distinct(pat.numbers.begin(), pat.numbers.end());
        size_t literalChars = 0;
        for (const std::string& l : pat.literals)
            literalChars += static_cast<size_t>(
                std::count_if(l.begin(), l.end(), [](char c) { return c != ' '; }));
        if (adjacent || distinct.size() != pat.numbers.size() || literalChars < 3) {
            problem(pendingLine,
                    "the English text needs text between its placeholders, each placeholder "
                    "once and at least three other characters");
            continue;
        }
        // For a repeated English text the later German one wins. The pattern depends on the
        // English alone, so it and its index stay valid.
        const auto same =
            std::find_if(cat.entries_.begin(), cat.entries_.end(),
                         [&](const TEntry& e) { return e.english == pendingEnglish; });
        if (same != cat.entries_.end()) {
            same->german = std::move(german);
            continue;
        }
        // The pair compares the fixed beginning first and the total fixed text second; "Item %1:
        // %2" has rank (5, 7).
        pat.rank.first = pat.literals.front().size();
        for (const std::string& l : pat.literals)
            pat.rank.second += l.size();
        const size_t index = cat.entries_.size();
        // The cast matters because a UTF-8 byte above 127 can be negative as a char and would
        // index outside the table.
        if (pat.literals.front().empty())
            cat.openStart_.push_back(index);
        else
            cat.byFirstByte_[static_cast<unsigned char>(pat.literals.front()[0])].push_back(index);
        cat.entries_.push_back({std::move(pendingEnglish), std::move(german)});
        cat.patterns_.push_back(std::move(pat));
    }
    if (pending)
        problem(pendingLine, "English text without a German one");
    return cat;
}

// A failure to read the file gives an empty catalogue, with which Localize returns messages
// unchanged.
TMessageCatalogue TMessageCatalogue::Load(const std::filesystem::path& file) {
    try {
        return Parse(ReadInputFile(file));
    } catch (const std::exception&) {
        return {};
    }
}

// Looks up the whole English text, placeholders included, without matching patterns; an unknown
// text gives an empty string.
std::string TMessageCatalogue::Translate(std::string_view english) const {
    for (const TEntry& e : entries_)
        if (e.english == english)
            return e.german;
    return {};
}

// On success parts[n - 1] holds the text for %n; after false its content must not be used.
bool TMessageCatalogue::MatchEntry(size_t index, std::string_view message,
                                   std::vector<std::string>& parts) const {
    const TPattern& pat = patterns_[index];
    const std::vector<std::string>& lit = pat.literals;
    if (pat.numbers.empty()) {
        parts.clear();
        return message == lit.front();
    }
    // The size test stops the opening and closing text from sharing characters: "aba" does not
    // match a pattern that opens with "aba" and closes with "ba".
    if (!message.starts_with(lit.front()) || !message.ends_with(lit.back()) ||
        message.size() < lit.front().size() + lit.back().size())
        return false;
    // Each placeholder takes the shortest text: every fixed text between two placeholders is
    // taken where it first occurs. Placeholders take any text, so when these first places leave
    // room for the closing fixed text there is a match, and otherwise there is none; no
    // backtracking, one pass over the message.
    const size_t count = pat.numbers.size();
    const size_t end = message.size() - lit.back().size();
    std::vector<std::string_view> found(count);
    size_t pos = lit.front().size();
    // For "Copy %1 to %2" and "Copy a to b to c", pos starts at 5 and " to " is found at 6, so %1
    // is "a"; the rest from 10, "b to c", goes to %2.
    for (size_t k = 0; k + 1 < count; ++k) {
        const size_t at = message.find(lit[k + 1], pos);
        if (at == std::string_view::npos || at + lit[k + 1].size() > end)
            return false;
        found[k] = message.substr(pos, at - pos);
        pos = at + lit[k + 1].size();
    }
    if (pos > end)
        return false;
    found[count - 1] = message.substr(pos, end - pos);
    const int highest = *std::max_element(pat.numbers.begin(), pat.numbers.end());
    // Sized by the highest number, not the count: with only %1 and %3, the slot for %2 stays
    // empty.
    parts.assign(static_cast<size_t>(highest), std::string());
    for (size_t k = 0; k < count; ++k)
        parts[static_cast<size_t>(pat.numbers[k] - 1)] = std::string(found[k]);
    return true;
}

std::string TMessageCatalogue::LocalizeDepth(std::string_view message, int depth) const {
    if (message.size() > kMaxLocalizedLength)
        return std::string(message);
    // Of the entries that match, the most specific wins: the one whose fixed beginning is
    // longest ("Item %1 (ENTRY at position %2): %3" before "%1 at position %2 runs past ..."),
    // then the one with the most fixed text ("Cannot write file %1: it is read-only" before
    // "Cannot write file %1: %2").
    size_t best = entries_.size();
    std::vector<std::string> bestParts;
    std::vector<std::string> parts;
    auto consider = [&](const std::vector<size_t>& candidates) {
        for (size_t i : candidates) {
            // Testing the rank first saves the costlier match. On equal rank the entry that comes
            // first in the catalogue stays.
            if (best != entries_.size() && patterns_[i].rank <= patterns_[best].rank)
                continue;
            if (!MatchEntry(i, message, parts))
                continue;
            best = i;
            bestParts.swap(parts);
        }
    };
    if (!message.empty())
        consider(byFirstByte_[static_cast<unsigned char>(message[0])]);
    // These entries have an empty beginning, so they rank below any match already found by first
    // byte and win only when there was none.
    consider(openStart_);
    if (best == entries_.size())
        return std::string(message);
    // Parts are localized down to depth 3, where a match is still translated but its own parts
    // stay as they are. A part that matches nothing, such as a number, comes back unchanged.
    if (depth < kMaxNesting)
        for (std::string& part : bestParts)
            part = LocalizeDepth(part, depth + 1);
    return FillMessage(entries_[best].german, bestParts);
}

std::string TMessageCatalogue::Localize(std::string_view message) const {
    return LocalizeDepth(message, 0);
}

}  // namespace gw
