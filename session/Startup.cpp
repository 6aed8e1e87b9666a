/*
 * Brings a Workspace to the state the program starts from. The order matters: the path presets
 * come first, then the text lists, then the settings, which may replace the presets. A missing
 * resource file ends the sequence early with a message and leaves the later parts unfilled.
 */
#include "session/Startup.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/ContainerState.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "graphics/GraphicsState.h"
#include "session/Workspace.h"

namespace gw {

namespace fs = std::filesystem;

std::optional<std::string> InitWorkspace(Workspace& ws, const std::string& programDir,
                                         bool useSettings) {
    // Still set when this returns; OpenContainer clears it when it returns.
    ws.container.containerBusy = true;
    ws.graphics.activeZoom = 0;
    ws.settings.programDir = programDir;
    PresetPaths(ws.settings);

    ws.files.images[kContainerImage].SetLength(256);
    ws.files.images[kOutputImage].SetLength(400000);
    ws.files.activeImage = 0;

    auto& t = ws.texts;
    auto file = [&](const char* name) { return PathFromUtf8(programDir + name); };
    std::error_code ec;
    // A literal text, because the message list itself is in the missing file. The later messages
    // come from that list.
    if (!fs::exists(file("AMainStrings.txt"), ec))
        return "File AMainStrings.txt not found";
    t.MainStrings = LoadTextList(file("AMainStrings.txt"));
    ConvertListToUtf8(t.MainStrings);
    ws.graphics.BshList = {kBshListHeader};

    if (!fs::exists(file("AGridStrings.txt"), ec))
        return t.Main(497);
    t.GridStrings = LoadTextList(file("AGridStrings.txt"));
    ConvertListToUtf8(t.GridStrings);

    // All seven are checked before the first is loaded.
    for (const char* name : {"FORSCHTYPE.txt", "IDENTIFIERS.txt", "INFRAMIN.txt", "PRODTYPE.txt",
                             "ROHSTOFF.txt", "WARE.txt", "BMPENCODING.txt"})
        if (!fs::exists(file(name), ec))
            return t.Main(499);

    t.ForschTypeList = LoadTextList(file("FORSCHTYPE.txt"));
    t.IdentifierList = LoadTextList(file("IDENTIFIERS.txt"));
    t.InframinList = LoadTextList(file("INFRAMIN.txt"));
    t.ProdTypeList = LoadTextList(file("PRODTYPE.txt"));
    t.RohstoffList = LoadTextList(file("ROHSTOFF.txt"));
    ConvertListToUtf8(t.RohstoffList);
    t.WareList = LoadTextList(file("WARE.txt"));
    t.BmpEncodingList = LoadTextList(file("BMPENCODING.txt"));

    if (useSettings) {
        // Without a settings file one is written from the presets first, so that the read finds
        // it.
        if (!fs::exists(file(kSettingsFileName), ec))
            WriteSettings(ws.settings, false);
        ReadSettings(ws.settings);
    } else {
        ws.settings.paths.DeriveGraphicsPaths();
    }
    return std::nullopt;
}

std::string ExecutableDir() {
    std::error_code ec;
    // On Linux this link points to the running executable. If it cannot be read, the current
    // directory is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = fs::current_path() / "gildwerk";
    std::string dir = PathToUtf8(exe.parent_path());
    // InitWorkspace appends file names directly: without the separator, /opt/g and WARE.txt would
    // give /opt/gWARE.txt. A parent of "/" already ends with one.
    if (dir.empty() || dir.back() != fs::path::preferred_separator)
        dir += fs::path::preferred_separator;
    return dir;
}

}  // namespace gw
