#include "core/Settings.h"

#include <filesystem>

#include "core/Ini.h"
#include "core/Text.h"

namespace gw {

namespace {
const std::string kSep(1, std::filesystem::path::preferred_separator);
}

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
    line("Anlagen=" + p.anlagen);
    line("Gelaende=" + p.gelaende[0]);
    line("GelaendeM=" + p.gelaende[1]);
    line("GelaendeL=" + p.gelaende[2]);
    line("Elements=" + p.elements);
    line("BGruppen=" + p.bgruppen);
    line("Cluts=" + p.cluts);
    line("BSH=" + p.bsh);
    return t;
}

void WriteSettings(const TSettingsState& settings, bool useCurrent) {
    WriteFileAtomically(PathFromUtf8(settings.programDir + kSettingsFileName),
                        SettingsText(settings, useCurrent));
}

void ReadSettings(TSettingsState& settings) {
    const TIniFile ini = TIniFile::Load(PathFromUtf8(settings.programDir + kSettingsFileName));
    auto& p = settings.paths;
    const char* s = "PGM-PATHS";
    p.anlagen = ini.ReadString(s, "Anlagen", "");
    p.gelaende[0] = ini.ReadString(s, "Gelaende", "");
    p.gelaende[1] = ini.ReadString(s, "GelaendeM", ProgramPath(settings, {"AnlagenData"}));
    p.gelaende[2] = ini.ReadString(s, "GelaendeL", ProgramPath(settings, {"AnlagenData"}));
    p.elements = ini.ReadString(s, "Elements", p.elements);
    p.bgruppen = ini.ReadString(s, "BGruppen", p.bgruppen);
    p.cluts = ini.ReadString(s, "Cluts", p.cluts);
    p.bsh = ini.ReadString(s, "BSH", p.bsh);
    p.DeriveGraphicsPaths();
}

}  // namespace gw
