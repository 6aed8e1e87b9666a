#include "core/Settings.h"

#include <filesystem>

#include "core/Ini.h"
#include "core/Text.h"
#include "core/Workspace.h"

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

std::string ProgramPath(const Workspace& ws, std::initializer_list<const char*> parts) {
    std::string out = ws.programDir;
    bool first = true;
    for (const char* p : parts) {
        if (!first)
            out += kSep;
        out += p;
        first = false;
    }
    return out;
}

void PresetPaths(Workspace& ws) {
    auto& p = ws.paths;
    for (auto& g : p.gelaende)
        g = ProgramPath(ws, {"AnlagenData"});
    p.anlagen = ws.programDir;
    p.elements = ProgramPath(ws, {"AnlagenData", "Elements"});
    p.bgruppen = ProgramPath(ws, {"AnlagenData", "BGruppen"});
    p.cluts = ProgramPath(ws, {"AnlagenData", "Palettes"});
    p.bsh = ProgramPath(ws, {"AnlagenData"});
}

std::string SettingsText(const Workspace& ws, bool useCurrent) {
    TProjectPaths p;
    if (useCurrent) {
        p = ws.paths;
    } else {
        p.anlagen = ws.programDir;
        p.gelaende = {ProgramPath(ws, {"AnlagenData", "High"}),
                      ProgramPath(ws, {"AnlagenData", "Medium"}),
                      ProgramPath(ws, {"AnlagenData", "Low"})};
        p.elements = ProgramPath(ws, {"AnlagenData", "Elements"});
        p.bgruppen = ProgramPath(ws, {"AnlagenData", "BGruppen"});
        p.cluts = ProgramPath(ws, {"AnlagenData", "Cluts"});
        p.bsh = ProgramPath(ws, {"AnlagenData"});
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

void WriteSettings(const Workspace& ws, bool useCurrent) {
    WriteFileAtomically(PathFromUtf8(ws.programDir + kSettingsFileName),
                        SettingsText(ws, useCurrent));
}

void ReadSettings(Workspace& ws) {
    const TIniFile ini = TIniFile::Load(PathFromUtf8(ws.programDir + kSettingsFileName));
    auto& p = ws.paths;
    const char* s = "PGM-PATHS";
    p.anlagen = ini.ReadString(s, "Anlagen", "");
    p.gelaende[0] = ini.ReadString(s, "Gelaende", "");
    p.gelaende[1] = ini.ReadString(s, "GelaendeM", ProgramPath(ws, {"AnlagenData"}));
    p.gelaende[2] = ini.ReadString(s, "GelaendeL", ProgramPath(ws, {"AnlagenData"}));
    p.elements = ini.ReadString(s, "Elements", p.elements);
    p.bgruppen = ini.ReadString(s, "BGruppen", p.bgruppen);
    p.cluts = ini.ReadString(s, "Cluts", p.cluts);
    p.bsh = ini.ReadString(s, "BSH", p.bsh);
    p.DeriveGraphicsPaths();
}

}  // namespace gw
