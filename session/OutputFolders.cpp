/*
 * Maps path panels and export choices to directories, and creates those directories. Panel tags 0
 * to 2 are also the zoom levels that index the path arrays. A newly chosen path goes through
 * SetPanelPath and then CreatePanelFolders, which ignores failures. An export goes through
 * CreateExportFolders, which throws at the first folder it cannot make.
 */
#include "session/OutputFolders.h"

#include <fmt/format.h>

#include <system_error>

#include "core/Errors.h"
#include "core/Settings.h"
#include "core/Text.h"

namespace gw {

namespace fs = std::filesystem;

void CreateOutputFolder(const fs::path& dir, std::string_view purpose) {
    std::error_code ec;
    if (fs::is_directory(dir, ec))
        return;
    ec.clear();
    fs::create_directories(dir, ec);
    // Checked again because a clear ec alone does not prove that a directory stands there. In that
    // case ec has no message, so a fixed text gives the reason.
    if (ec || !fs::is_directory(dir))
        throw FileError(
            fmt::format("The folder \"{}\" for {} could not be created: {}", PathToUtf8(dir),
                        purpose, ec ? ec.message() : std::string("a file of that name is there")));
}

void CreateExportFolders(const TSettingsState& settings, int zoom, bool normal, bool shadows,
                         bool effects) {
    // Has to come before the cast, as a negative zoom would become a huge index.
    if (zoom < 0 || zoom > 2)
        return;
    const auto z = static_cast<size_t>(zoom);
    const TProjectPaths& p = settings.paths;
    if (p.gelaende[z].empty())
        return;
    if (normal)
        CreateOutputFolder(PathFromUtf8(p.gelaende[z]), "the exported pictures");
    if (shadows)
        CreateOutputFolder(PathFromUtf8(p.shadows[z]), "the exported shadow pictures");
    if (effects)
        CreateOutputFolder(PathFromUtf8(p.effects[z]), "the exported effect pictures");
}

std::vector<fs::path> PanelFolders(int tag, const std::string& chosen) {
    const fs::path d = PathFromUtf8(chosen);
    switch (tag) {
        case 0:
        case 1:
        case 2:
            return {d / "Shadows", d / "Effects", d / "Alpha"};
        case 3:
            return {d / "Cluts"};
        case 4:
        case 5:
        case 6:
            return {d};
        default:
            return {};
    }
}

int SetPanelPath(TProjectPaths& p, int tag, const std::string& chosen) {
    switch (tag) {
        case 0:
        case 1:
        case 2:
            p.gelaende[static_cast<size_t>(tag)] = chosen;
            // The shadow, effect and alpha paths hang on gelaende, so they are derived again
            // before a caller shows or stores them.
            p.DeriveGraphicsPaths();
            return tag;
        case 3:
            p.elements = chosen;
            break;
        case 4:
            p.bgruppen = chosen;
            break;
        case 5:
            p.cluts = chosen;
            break;
        case 6:
            p.bsh = chosen;
            break;
        default:
            break;
    }
    return -1;
}

void CreatePanelFolders(int tag, const std::string& chosen) {
    for (const fs::path& dir : PanelFolders(tag, chosen)) {
        std::error_code ec;
        if (!fs::exists(dir, ec))
            fs::create_directory(dir, ec);
    }
}

}  // namespace gw
