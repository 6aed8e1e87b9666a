// export: every block of the listed items as PNG files, as the save buttons write them.
// render: one item's blocks on one sheet, laid out as the preview page lays them out, or its
// effect animation as an animated PNG.
#include <fmt/format.h>

#include <cstdio>
#include <map>

#include "bgruppen/BGruppenState.h"
#include "cli/Cli.h"
#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "graphics/AnimatedPng.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/PngWriter.h"
#include "graphics/PreviewLayout.h"
#include "session/OpenContainer.h"

namespace gw::cli {

namespace {

namespace fs = std::filesystem;

// Turns the blocks of a container's items into PNG files, either for all listed items at once or
// for a single item as a sheet or an animation. Both commands parse into a GraphicsOptions record
// and leave a closure in ctx.action. When it runs, the target paths are checked against the
// container first, then Prepare opens the container and copies the options into ws.graphics, where
// the drawing code finds them. The export then sets the output folders in the settings and calls
// ExportBitmaps, while the single-item path collects images through ItemPreviews and writes them
// itself.
struct GraphicsOptions {
    std::string container;
    // A directory for export, a file for render, where it may stay empty if an animation is asked
    // for.
    std::string out;
    std::string mode = "normal";
    int zoom = 0;
    bool opaque = false;
    // -1 means not given and leaves the palette's transparency mode as it is; index 0 is a valid
    // choice.
    int transparentIndex = -1;
    bool noAutoCheck = false;
    int32_t id = 0;
    bool indexed = false;
    bool sheet = false;
    std::string animation;
    int frameMs = 50;
};

// There is no entry for "all": RunExport compares the mode as a string, and a lookup with at()
// would throw std::out_of_range for it.
const std::map<std::string, int> kModes = {
    {"normal", kRenderNormal}, {"shadow", kRenderShadow}, {"effects", kRenderEffects}};

// withAll has to stay false for render, whose mode is looked up in kModes; with export it also
// admits "all". The options bind to fields of o, so o must live until parsing is done.
void AddCommonOptions(CLI::App* cmd, GraphicsOptions& o, bool withAll) {
    cmd->add_option("--mode", o.mode,
                    withAll ? "Which graphics: normal, shadow, effects, or all three (the "
                              "\"save all\" button)"
                            : "Which graphics: normal, shadow or effects")
        ->check(withAll ? CLI::IsMember({"normal", "shadow", "effects", "all"})
                        : CLI::IsMember({"normal", "shadow", "effects"}))
        ->capture_default_str();
    // The range is also a bound for RunExport, which uses the zoom as an index into the list of
    // graphics directories.
    cmd->add_option("--zoom", o.zoom, "Zoom level: 0 high, 1 medium, 2 low resolution")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    cmd->add_flag("--opaque", o.opaque, "Every drawn pixel opaque (the AlphaCheck box)");
    // The check applies to values typed by the user, so the default of -1 can lie outside the
    // range.
    cmd->add_option("--transparent-index", o.transparentIndex,
                    "Use palette index N as the transparent index (the user panel) instead of "
                    "the table's fuchsia")
        ->check(CLI::Range(0, 255))
        ->type_name("N");
    cmd->add_flag("--no-auto-check", o.noAutoCheck,
                  "Keep the stored block counts of the few items known to be wrong");
}

// Opens the container and sets the state the save buttons read. False when the container
// does not exist (the message has been shown).
bool Prepare(CliContext& ctx, const GraphicsOptions& o) {
    Workspace& ws = ctx.ws;
    TOpenOptions open;
    open.autoCheck = !o.noAutoCheck;
    open.writeSettings = false;
    // On failure the graphics state below is left untouched, and the callers turn false into exit
    // code 1.
    if (!OpenContainer(ws, PathFromUtf8(o.container), open))
        return false;
    ws.graphics.activeZoom = o.zoom;
    ws.graphics.render.alphaCheck = o.opaque;
    // With --transparent-index 0 the condition holds and userPanel becomes "0"; with the default
    // -1 both lines are skipped.
    if (o.transparentIndex >= 0) {
        ws.graphics.palette.transpMode = TTranspMode::User;
        ws.graphics.palette.userPanel = std::to_string(o.transparentIndex);
    }
    return true;
}

int RunExport(CliContext& ctx, const GraphicsOptions& o) {
    const fs::path out = fs::absolute(PathFromUtf8(o.out));
    // Checked before the container is opened and before the directory is created, so a refusal
    // leaves nothing behind.
    RefuseOverwrite(PathFromUtf8(o.container), out);
    if (!Prepare(ctx, o))
        return 1;
    Workspace& ws = ctx.ws;
    // The error code overload does not throw on a failed creation. The test after it decides
    // instead, and it also catches a path that exists but is a file.
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out))
        throw FileError("Cannot create the output directory " + PathToUtf8(out));
    // DIR is the graphics directory of the chosen zoom level; shadows and effects go into
    // the folders derived from it.
    ws.settings.paths.gelaende[static_cast<size_t>(o.zoom)] = PathToUtf8(out);
    // Has to follow the assignment above, since the shadow and effect folders are derived from the
    // directory just set.
    ws.settings.paths.DeriveGraphicsPaths();
    // "all" switches on the three groups together; "shadow", for example, passes false, true,
    // false to ExportBitmaps.
    const bool all = o.mode == "all";
    ws.graphics.render.exportIndexed = o.indexed;
    ws.graphics.render.exportSheet = o.sheet;
    ExportBitmaps(ws.ForGraphics(), all || o.mode == "normal", all || o.mode == "shadow",
                  all || o.mode == "effects");
    ctx.host.SetProgress(ProgressBar::Save, 0, 0);
    WriteStdout(fmt::format("{} files written ({} bytes) to {}\n", ws.graphics.render.filesWritten,
                            ws.graphics.render.bytesWritten, PathToUtf8(out)));
    return 0;
}

// The previews of the item's group for the mode, as the item view shows them.
std::vector<TRgbaImage> ItemPreviews(Workspace& ws, const GraphicsOptions& o, int mode,
                                     const std::string& modeName) {
    // The selection is handed on through ws.container.currentItem, which is empty afterwards if
    // the ID is unknown; it must be tested before it is dereferenced below.
    SelectItemById(ws.container, o.id);
    if (!ws.container.currentItem)
        throw GildwerkError(fmt::format("There is no item {}", o.id));
    // The colour table is selected before the previews are drawn, for the group that belongs to
    // the mode; without one there is nothing to draw with.
    if (!SelectItemColourTable(ws.ForGraphics(), *ws.container.currentItem,
                               GroupForRenderMode(mode)))
        throw GildwerkError(fmt::format("Item {} has no colour table to draw with", o.id));
    std::vector<TRgbaImage> previews =
        RenderGroupPreviews(ws.ForGraphics(), *ws.container.currentItem, mode);
    // An item without blocks in this group becomes an error here, so the callers can rely on at
    // least one image.
    if (previews.empty())
        throw GildwerkError(fmt::format("Item {} has no {} blocks", o.id, modeName));
    return previews;
}

// modeGiven tells a typed "--mode normal" from the default of the same value, which matters for
// the animation alone.
int RunRender(CliContext& ctx, const GraphicsOptions& o, bool modeGiven) {
    // Neither output is marked as required for the parser, because either one is enough; the rule
    // is therefore checked here.
    if (o.out.empty() && o.animation.empty())
        throw GildwerkError("render needs --out FILE.png, --animation FILE.png or both");
    if (!o.out.empty())
        RefuseOverwrite(PathFromUtf8(o.container), PathFromUtf8(o.out));
    // Both targets are checked before the first is written, so a refused animation path does not
    // leave a finished sheet behind.
    if (!o.animation.empty())
        RefuseOverwrite(PathFromUtf8(o.container), PathFromUtf8(o.animation));
    if (!Prepare(ctx, o))
        return 1;
    Workspace& ws = ctx.ws;
    // The sheet comes first and stays on disk if the animation fails afterwards. Each output
    // fetches its own previews, since the modes can differ: with both paths and no --mode, the
    // sheet shows the normal blocks and the animation the effects.
    if (!o.out.empty()) {
        const fs::path out = PathFromUtf8(o.out);
        const std::vector<TRgbaImage> previews = ItemPreviews(ws, o, kModes.at(o.mode), o.mode);
        WritePng(out, PreviewSheetOf(previews, Rgba(240, 240, 240)));
        WriteStdout(fmt::format("{} blocks of item {} drawn to {}\n", previews.size(), o.id,
                                PathToUtf8(out)));
    }
    if (!o.animation.empty()) {
        // The "Show Effect" page plays the effects group; --mode picks another.
        const std::string modeName = modeGiven ? o.mode : "effects";
        const fs::path out = PathFromUtf8(o.animation);
        const std::vector<TRgbaImage> previews = ItemPreviews(ws, o, kModes.at(modeName), modeName);
        WriteFileAtomically(out, EffectAnimationPng(previews, o.frameMs));
        WriteStdout(fmt::format("{} frames of item {} ({} ms each) animated in {}\n",
                                previews.size(), o.id, o.frameMs, PathToUtf8(out)));
    }
    return 0;
}

}  // namespace

void RegisterGraphicsCommands(CLI::App& app, CliContext& ctx) {
    auto exportOptions = std::make_shared<GraphicsOptions>();
    CLI::App* exp = app.add_subcommand(
        "export", "Write the blocks of every listed item as PNG files, as the save buttons do");
    exp->add_option("container", exportOptions->container, "The container (Anlagen.dat)")
        ->required();
    exp->add_option("--out", exportOptions->out,
                    "Graphics directory of the zoom level: normal blocks go here, shadows into "
                    "DIR/Shadows, effects into DIR/Effects")
        ->required()
        ->type_name("DIR");
    AddCommonOptions(exp, *exportOptions, true);
    exp->add_flag("--indexed", exportOptions->indexed,
                  "Indexed PNG files: the item's colour table as the palette, the transparent "
                  "index transparent, every pixel its palette index (alpha that an index cannot "
                  "hold goes to NAME_alpha.png beside it)");
    exp->add_flag("--sheet", exportOptions->sheet,
                  "One sprite sheet per item and group (ID-sheet.png) with its frame list "
                  "(ID-sheet.json) instead of one file per block");
    exp->callback([&ctx, exportOptions] {
        ctx.action = [&ctx, exportOptions] { return RunExport(ctx, *exportOptions); };
    });

    auto renderOptions = std::make_shared<GraphicsOptions>();
    CLI::App* render = app.add_subcommand(
        "render", "Draw one item's blocks on one PNG sheet, laid out like the preview page");
    render->add_option("container", renderOptions->container, "The container (Anlagen.dat)")
        ->required();
    render->add_option("id", renderOptions->id, "The item's ID")->required();
    render->add_option("--out", renderOptions->out, "The PNG file to write")->type_name("FILE.png");
    render
        ->add_option("--animation", renderOptions->animation,
                     "Write the effect animation (the \"Show Effect\" page) as an animated "
                     "PNG; with --mode, of that group")
        ->type_name("FILE.png");
    // The limits come from TEffectAnimation, so the accepted range follows the slider's if that
    // changes.
    render
        ->add_option("--frame-ms", renderOptions->frameMs,
                     "Milliseconds per frame of the animation (the page's slider)")
        ->check(CLI::Range(TEffectAnimation::kTrackMin, TEffectAnimation::kTrackMax))
        ->capture_default_str();
    AddCommonOptions(render, *renderOptions, false);
    render->callback([&ctx, renderOptions, render] {
        // Counted in the callback, when parsing has filled in the options, and captured as a plain
        // bool, so the action does not need the subcommand any more.
        const bool modeGiven = render->count("--mode") > 0;
        ctx.action = [&ctx, renderOptions, modeGiven] {
            return RunRender(ctx, *renderOptions, modeGiven);
        };
    });
}

}  // namespace gw::cli
