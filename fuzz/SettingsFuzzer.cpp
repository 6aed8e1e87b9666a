// The settings file on any bytes: Gildwerk.ini read from the file at start-up and the same text
// parsed in memory find the same values, and the paths read, written back by the program and
// read again are the same paths.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Ini.h"
#include "core/Settings.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

constexpr std::array<const char*, 9> kPathKeys{"Anlagen",   "Gelaende", "GelaendeM",
                                               "GelaendeL", "Elements", "BGruppen",
                                               "Cluts",     "BSH",      "Missing"};

TSettingsState FreshSettings() {
    TSettingsState s;
    s.programDir = (fuzz::ScratchDir().path() / "").string();
    PresetPaths(s);
    return s;
}

std::vector<std::string> AllPaths(const TProjectPaths& p) {
    std::vector<std::string> all{p.anlagen, p.elements, p.bgruppen, p.cluts, p.bsh};
    for (const auto* list : {&p.gelaende, &p.effects, &p.shadows, &p.alpha})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

}  // namespace
}  // namespace gw

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gw;
    const std::string_view text = fuzz::AsText(data, size);
    const auto file = fuzz::ScratchDir() / kSettingsFileName;
    test::WriteFile(file, text);

    const TIniFile loaded = TIniFile::Load(file);
    const TIniFile parsed = TIniFile::Parse(text);
    for (const char* section : {"PGM-PATHS", "pgm-info"})
        for (const char* key : kPathKeys)
            if (loaded.Find(section, key) != parsed.Find(section, key))
                fuzz::Violation("the file read and the text parsed agree",
                                std::string(section) + " " + key);

    TSettingsState read = FreshSettings();
    ReadSettings(read);
    WriteSettings(read, true);
    TSettingsState again = FreshSettings();
    ReadSettings(again);
    if (AllPaths(read.paths) != AllPaths(again.paths))
        fuzz::Violation("the paths read, written and read again are the same",
                        SettingsText(again, true));
    return 0;
}
