#pragma once
// The configured paths and the settings file Gildwerk.ini beside the program.
#include <array>
#include <string>

namespace gw {

// Index 0 high, 1 medium, 2 low resolution.
struct TProjectPaths {
    std::string anlagen;                  // PfadPanel
    std::array<std::string, 3> gelaende;  // GelPfadPanelHigh / Medium / Low
    std::string elements;                 // ElementsPfadPanel
    std::string bgruppen;                 // BGruppenPfadPanel
    std::string cluts;                    // ClutsPfadPanel
    std::string bsh;                      // BSHPfadPanel
    // Derived from the graphics directories, never stored.
    std::array<std::string, 3> effects;  // EffectsPfadPanelH / M / L
    std::array<std::string, 3> shadows;  // ShadowsPfadPanelH / M / L
    std::array<std::string, 3> alpha;    // AlphaPfadPanelH / M / L

    void DeriveGraphicsPaths();
};

// Where the program lies and the paths it was configured with.
struct TSettingsState {
    std::string programDir;  // ends with the path separator
    TProjectPaths paths;
};

inline constexpr const char* kSettingsFileName = "Gildwerk.ini";

// programDir + the parts joined with the platform's separator.
std::string ProgramPath(const TSettingsState& settings, std::initializer_list<const char*> parts);

// The presets of start-up, before the settings file is read.
void PresetPaths(TSettingsState& settings);
// The 13 lines of the settings file, CR LF ended: the New-file values or the current paths.
std::string SettingsText(const TSettingsState& settings, bool useCurrent);
// Writes Gildwerk.ini into programDir (whole, replacing it). Throws FileError.
void WriteSettings(const TSettingsState& settings, bool useCurrent);
// Reads Gildwerk.ini; a missing key gives the empty text for Anlagen and Gelaende and the
// current (preset) path for the others. Sets the derived paths.
void ReadSettings(TSettingsState& settings);

}  // namespace gw
