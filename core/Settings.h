#pragma once
// The configured paths and the settings file Gildwerk.ini beside the program.
#include <array>
#include <optional>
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

// Where a window was last: the top left corner of its frame and the size inside the frame.
struct TWindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TWindowPlace&) const = default;
};

// Where the program lies, the paths it was configured with and where its windows were.
struct TSettingsState {
    std::string programDir;  // ends with the path separator
    TProjectPaths paths;
    std::optional<TWindowPlace> hexWindow;  // the hex display window; none before it was placed
};

inline constexpr const char* kSettingsFileName = "Gildwerk.ini";

// programDir + the parts joined with the platform's separator.
std::string ProgramPath(const TSettingsState& settings, std::initializer_list<const char*> parts);

// The presets of start-up, before the settings file is read.
void PresetPaths(TSettingsState& settings);
// The 13 lines of the settings file, CR LF ended: the New-file values or the current paths.
// With the current paths, a window place that is known follows in a section of its own.
std::string SettingsText(const TSettingsState& settings, bool useCurrent);
// Writes Gildwerk.ini into programDir (whole, replacing it). Throws FileError.
void WriteSettings(const TSettingsState& settings, bool useCurrent);
// Reads Gildwerk.ini; a missing key gives the empty text for Anlagen and Gelaende and the
// current (preset) path for the others. Sets the derived paths. A window place that is missing
// or not four numbers with a positive size is none.
void ReadSettings(TSettingsState& settings);

}  // namespace gw
