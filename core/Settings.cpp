#include "core/Settings.h"

#include <charconv>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/Errors.h"
#include "core/Ini.h"
#include "core/StagedFile.h"
#include "core/Text.h"
#include "core/WindowSettings.h"

namespace gw {

namespace {

const std::string kSep(1, std::filesystem::path::preferred_separator);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A path is written as it is unless the INI line could not give it back: a line break would
// start a new key, blanks at either end are trimmed on reading, and a leading double quote
// would be taken for the quoting below. Such a path is written in double quotes, with
// backslash, double quote, CR and LF escaped as \\, \", \r and \n.
std::string IniValue(const std::string& path) {
    const bool quoted =
        !path.empty() && (path.find_first_of("\r\n") != std::string::npos ||
                          IsBlank(path.front()) || IsBlank(path.back()) || path.front() == '"');
    if (!quoted)
        return path;
    std::string out = "\"";
    for (const char c : path) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out + '"';
}

// The path an INI value gives: a value in double quotes is unquoted and unescaped (a
// backslash before any other character stays as it is).
std::string PathFromIni(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 2 < value.size()) {
            const char next = value[i + 1];
            if (next == '\\' || next == '"' || next == 'r' || next == 'n') {
                out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// "x,y,width,height"; the sizes positive and all within what a screen can show.
std::optional<TWindowPlace> PlaceFromIni(const std::string& value) {
    constexpr int kLimit = 1 << 20;
    std::array<int, 4> v{};
    const char* p = value.data();
    const char* end = value.data() + value.size();
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) {
            if (p == end || *p != ',')
                return std::nullopt;
            ++p;
        }
        const auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec != std::errc() || v[i] < -kLimit || v[i] > kLimit)
            return std::nullopt;
        p = next;
    }
    if (p != end || v[2] <= 0 || v[3] <= 0)
        return std::nullopt;
    return TWindowPlace{v[0], v[1], v[2], v[3]};
}

std::filesystem::path SettingsPath(const TSettingsState& settings) {
    return PathFromUtf8(settings.programDir + kSettingsFileName);
}

// Whether the settings file holds text already: opening the same container again then costs
// no write and no wait for the disk.
bool SettingsFileHolds(const std::filesystem::path& path, const std::string& text) {
    try {
        if (const auto file = OpenInputFile(path);
            file && file->Size() == static_cast<int64_t>(text.size())) {
            std::string held(text.size(), '\0');
            ReadInputBytes(*file, path, held.data(), held.size());
            return held == text;
        }
    } catch (const FileError&) {
        // Not readable as a regular file: the write says what stands in the way.
    }
    return false;
}

// Rewrites the settings file with text, unless it holds that text already.
void ReplaceSettingsFile(const TSettingsState& settings, const std::string& text) {
    const std::filesystem::path path = SettingsPath(settings);
    if (!SettingsFileHolds(path, text))
        WriteFileAtomically(path, text);
}

}  // namespace

void TProjectPaths::DeriveGraphicsPaths() {
    for (size_t r = 0; r < 3; ++r) {
        effects[r] = gelaende[r] + kSep + "Effects";
        shadows[r] = gelaende[r] + kSep + "Shadows";
        alpha[r] = gelaende[r] + kSep + "Alpha";
    }
}

std::string ProgramPath(const TSettingsState& settings, std::initializer_list<const char*> parts) {
    std::string out = settings.programDir;
    bool first = true;
    for (const char* p : parts) {
        if (!first)
            out += kSep;
        out += p;
        first = false;
    }
    return out;
}

void PresetPaths(TSettingsState& settings) {
    auto& p = settings.paths;
    for (auto& g : p.gelaende)
        g = ProgramPath(settings, {"AnlagenData"});
    p.anlagen = settings.programDir;
    p.elements = ProgramPath(settings, {"AnlagenData", "Elements"});
    p.bgruppen = ProgramPath(settings, {"AnlagenData", "BGruppen"});
    p.cluts = ProgramPath(settings, {"AnlagenData", "Palettes"});
    p.bsh = ProgramPath(settings, {"AnlagenData"});
}

std::string SettingsText(const TSettingsState& settings, bool useCurrent) {
    TProjectPaths p;
    if (useCurrent) {
        p = settings.paths;
    } else {
        p.anlagen = settings.programDir;
        p.gelaende = {ProgramPath(settings, {"AnlagenData", "High"}),
                      ProgramPath(settings, {"AnlagenData", "Medium"}),
                      ProgramPath(settings, {"AnlagenData", "Low"})};
        p.elements = ProgramPath(settings, {"AnlagenData", "Elements"});
        p.bgruppen = ProgramPath(settings, {"AnlagenData", "BGruppen"});
        p.cluts = ProgramPath(settings, {"AnlagenData", "Cluts"});
        p.bsh = ProgramPath(settings, {"AnlagenData"});
    }
    std::string t;
    auto line = [&t](const std::string& s) { t += s + "\r\n"; };
    line("[PGM-INFO]");
    line("Author=Gildwerk");
    line("Date=December 2020");
    line("Version=1.1");
    line("[PGM-PATHS]");
    line("Anlagen=" + IniValue(p.anlagen));
    line("Gelaende=" + IniValue(p.gelaende[0]));
    line("GelaendeM=" + IniValue(p.gelaende[1]));
    line("GelaendeL=" + IniValue(p.gelaende[2]));
    line("Elements=" + IniValue(p.elements));
    line("BGruppen=" + IniValue(p.bgruppen));
    line("Cluts=" + IniValue(p.cluts));
    line("BSH=" + IniValue(p.bsh));
    if (useCurrent && settings.hexWindow) {
        const TWindowPlace& w = *settings.hexWindow;
        line("[PGM-WINDOWS]");
        line("HexWindow=" + std::to_string(w.x) + "," + std::to_string(w.y) + "," +
             std::to_string(w.width) + "," + std::to_string(w.height));
    }
    return t;
}

void WriteSettings(const TSettingsState& settings, bool useCurrent) {
    // What the window remembers stays behind the paths.
    ReplaceSettingsFile(settings, SettingsText(settings, useCurrent) +
                                      WindowSectionText(ReadWindowSettings(settings)));
}

namespace {
constexpr const char* kWindowSection = "Fenster";
}  // namespace

TWindowSettings ReadWindowSettings(const TSettingsState& settings) {
    const TIniFile ini = TIniFile::Load(PathFromUtf8(settings.programDir + kSettingsFileName));
    TWindowSettings w;
    if (const auto g = ini.Find(kWindowSection, "Geometrie"))
        w.geometry = *g;
    for (size_t i = 1; i <= kMaxRecentFiles; ++i)
        if (const auto f = ini.Find(kWindowSection, "Datei" + std::to_string(i)); f && !f->empty())
            w.recentFiles.push_back(PathFromIni(*f));
    return w;
}

std::string WindowSectionText(const TWindowSettings& w) {
    if (w.geometry.empty() && w.recentFiles.empty())
        return {};
    std::string t = std::string("[") + kWindowSection + "]\r\n";
    // Only hexadecimal digits: nothing else could start a key of its own.
    if (!w.geometry.empty() &&
        w.geometry.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        t += "Geometrie=" + w.geometry + "\r\n";
    for (size_t i = 0; i < w.recentFiles.size() && i < kMaxRecentFiles; ++i)
        t += "Datei" + std::to_string(i + 1) + "=" + IniValue(w.recentFiles[i]) + "\r\n";
    return t;
}

void WriteWindowSettings(const TSettingsState& settings, const TWindowSettings& window) {
    ReplaceSettingsFile(settings, SettingsText(settings, true) + WindowSectionText(window));
}

TWindowSettingsAhead::TWindowSettingsAhead(const TSettingsState& settings,
                                           const TWindowSettings& window)
    : text_(SettingsText(settings, true) + WindowSectionText(window)) {
    try {
        staged_ = std::async(std::launch::async, [path = SettingsPath(settings), text = text_] {
            std::optional<TStagedFile> staged;
            if (!SettingsFileHolds(path, text))
                staged.emplace(path, text, TFileSync::Replaced);
            return staged;
        });
    } catch (const std::system_error&) {
        // No thread to spare: Write writes the file itself.
    }
}

TWindowSettingsAhead::~TWindowSettingsAhead() {
    if (!staged_.valid())
        return;
    // Waits for the thread; what it wrote goes with it.
    try {
        staged_.get();
    } catch (...) {
    }
}

void TWindowSettingsAhead::Write(const TSettingsState& settings, const TWindowSettings& window) {
    const std::string text = SettingsText(settings, true) + WindowSectionText(window);
    if (staged_.valid() && text == text_) {
        // The prepared file, or the error that kept it from being written.
        if (std::optional<TStagedFile> staged = staged_.get())
            staged->Install();
        return;
    }
    if (staged_.valid()) {
        try {
            staged_.get();
        } catch (...) {
            // Dropped: the file is written afresh below.
        }
    }
    ReplaceSettingsFile(settings, text);
}

void AddRecentFile(TWindowSettings& w, const std::string& file) {
    std::erase(w.recentFiles, file);
    w.recentFiles.insert(w.recentFiles.begin(), file);
    if (w.recentFiles.size() > kMaxRecentFiles)
        w.recentFiles.resize(kMaxRecentFiles);
}

void ReadSettings(TSettingsState& settings) {
    const TIniFile ini = TIniFile::Load(PathFromUtf8(settings.programDir + kSettingsFileName));
    auto& p = settings.paths;
    auto read = [&ini](const char* key, const std::string& missing) {
        const auto value = ini.Find("PGM-PATHS", key);
        return value ? PathFromIni(*value) : missing;
    };
    p.anlagen = read("Anlagen", "");
    p.gelaende[0] = read("Gelaende", "");
    p.gelaende[1] = read("GelaendeM", ProgramPath(settings, {"AnlagenData"}));
    p.gelaende[2] = read("GelaendeL", ProgramPath(settings, {"AnlagenData"}));
    p.elements = read("Elements", p.elements);
    p.bgruppen = read("BGruppen", p.bgruppen);
    p.cluts = read("Cluts", p.cluts);
    p.bsh = read("BSH", p.bsh);
    p.DeriveGraphicsPaths();
    const auto place = ini.Find("PGM-WINDOWS", "HexWindow");
    settings.hexWindow = place ? PlaceFromIni(*place) : std::nullopt;
}

}  // namespace gw
