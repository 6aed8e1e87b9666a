// items: the rows of an item grid; show: one item's record as JSON; palettes: every colour
// table as a JASC palette file; testsave: one item written back in container form.
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "bgruppen/BGruppenState.h"
#include "cli/Cli.h"
#include "core/ChunkKinds.h"
#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/PaletteFormats.h"
#include "session/ItemJson.h"
#include "session/OpenContainer.h"
#include "session/TestSave.h"

namespace gw::cli {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// One struct for the four commands, so that AddContainerOptions and Open can serve them all. grid
// belongs to items, out and format to palettes, file to testsave, and id to show and testsave.
struct ContainerOptions {
    std::string container;
    std::string grid = "items";
    std::string out;
    std::string file;
    std::string format = "jasc";
    int32_t id = 0;
    bool noAutoCheck = false;
};

// A missing container is an error of the command (exit code 1), not of its usage.
void AddContainerOptions(CLI::App* cmd, ContainerOptions& o) {
    cmd->add_option("container", o.container, "The container (Anlagen.dat or Anlagen.addon)")
        ->required();
    cmd->add_flag("--no-auto-check", o.noAutoCheck,
                  "Keep the stored block counts of the few items known to be wrong (the "
                  "AutoCheck box unchecked)");
}

// Overrides autoCheck and writeSettings in the options passed in and leaves the other fields to
// the caller. False means that the container was not opened; errors may also arrive as exceptions.
bool Open(CliContext& ctx, const ContainerOptions& o, TOpenOptions open = {}) {
    open.autoCheck = !o.noAutoCheck;
    open.writeSettings = false;
    const bool ok = OpenContainer(ctx.ws, PathFromUtf8(o.container), open);
    // Resets the progress after success and failure alike; an exception skips it.
    ctx.host.SetProgress(ProgressBar::Main, 0, 0);
    return ok;
}

// A cell's text as one field of a TAB-separated row: backslash, TAB, LF and CR are written
// as \\, \t, \n and \r.
void AppendCell(std::string& out, const std::string& cell) {
    // Escaping the backslash as well keeps the text reversible: a real TAB becomes \t, while a
    // cell that already holds a backslash and a t becomes \\t. No raw TAB or line end is left
    // inside a cell, so a reader can split rows and fields on them.
    for (const char c : cell) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

// Data rows of a grid, TAB between cells, LF after each row. Trailing rows that are wholly
// empty (rows an interrupted open did not reach) are left out.
void PrintRows(const TStringGrid& grid, bool dropEmptyTail) {
    // Row 0 is not printed, so the data runs from 1 to last. A grid with just that row gives last
    // = 0 and no output.
    int last = grid.RowCount() - 1;
    if (dropEmptyTail) {
        auto empty = [&](int r) {
            for (const auto& cell : grid.Row(r))
                if (!cell.empty())
                    return false;
            return true;
        };
        // Cuts the tail alone: with rows 7 to 10 of 10 empty, last becomes 6, while an empty row
        // between filled ones stays.
        while (last >= 1 && empty(last))
            --last;
    }
    // Written in pieces, so that a large grid is not held a second time as one text.
    constexpr size_t kPiece = size_t{1} << 16;
    std::string out;
    // The size is tested after a whole row, so a piece may exceed kPiece by up to one row; the
    // extra 1024 bytes spare a reallocation for rows of ordinary length.
    out.reserve(kPiece + 1024);
    for (int r = 1; r <= last; ++r) {
        const auto& row = grid.Row(r);
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += '\t';
            AppendCell(out, row[c]);
        }
        out += '\n';
        if (out.size() >= kPiece) {
            WriteStdout(out);
            out.clear();
        }
    }
    WriteStdout(out);
    // Buffered output can fail as late as the flush; this turns such a failure into an error
    // instead of losing rows silently.
    FinishStdout();
}

int RunItems(CliContext& ctx, const ContainerOptions& o) {
    const std::map<std::string, const TStringGrid*> grids = {
        {"items", &ctx.ws.container.AnlagenGrid},
        {"shadows", &ctx.ws.graphics.ShadowsGrid},
        {"effects", &ctx.ws.graphics.EffectsGrid},
        {"colours", &ctx.ws.graphics.ColourGrid}};
    // Bound before the container is opened, which fills the grid in place, so the handler below
    // can still reach the partial rows. The keys must match the names that the --grid check
    // accepts, or at throws.
    const TStringGrid& grid = *grids.at(o.grid);
    try {
        // The grid is all it prints: the records need not be kept, nor the graphics lists
        // unless one of them is printed.
        TOpenOptions open;
        open.keepRecords = false;
        // The items and colours grids do without these lists, so the work is skipped for them.
        open.graphicsLists = o.grid == "shadows" || o.grid == "effects";
        if (!Open(ctx, o, open))
            return 1;
    } catch (const GildwerkError&) {
        // The rows built before the error are printed, the message follows on stderr.
        try {
            // A failure while printing is reported here and must not escape, because it would
            // replace the error that stopped the open.
            PrintRows(grid, true);
        } catch (const GildwerkError& e) {
            ctx.host.ShowMessage(e.what());
        }
        // Rethrows the error from the open, not the one the inner handler may have shown.
        throw;
    }
    // After a complete open, empty rows at the end belong to the grid and are printed.
    PrintRows(grid, false);
    return 0;
}

// --- show ---------------------------------------------------------------------------------

int RunShow(CliContext& ctx, const ContainerOptions& o) {
    if (!Open(ctx, o))
        return 1;
    // The result arrives in currentItem, which is null for an unknown ID and has to be tested
    // before it is dereferenced.
    SelectItemById(ctx.ws.container, o.id);
    if (!ctx.ws.container.currentItem)
        throw GildwerkError("There is no item " + std::to_string(o.id));
    WriteStdout(ItemJson(*ctx.ws.container.currentItem).dump(2) + "\n");
    return 0;
}

// --- palettes -----------------------------------------------------------------------------

void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        WriteStdout(line + "\n");
}

int RunPalettes(CliContext& ctx, const ContainerOptions& o) {
    const fs::path container = PathFromUtf8(o.container);
    // Made absolute once, so the checks, the directory creation and the writers use the same
    // location.
    const fs::path out = fs::absolute(PathFromUtf8(o.out));
    if (!Open(ctx, o))
        return 1;
    Workspace& ws = ctx.ws;
    // The --format check has already limited the names; a name added there but unknown to
    // PaletteFormatByName would fall back to Jasc without a message.
    const TPaletteFormat format = PaletteFormatByName(o.format).value_or(TPaletteFormat::Jasc);
    // All target names are checked before the directory is created or a file written, so a refusal
    // at the last table leaves no partial export. Table 12 in jasc form is checked as 12.pal under
    // out.
    for (const auto& t : ws.graphics.colourTables)
        RefuseOverwrite(container,
                        out / (std::to_string(t.id) + std::string(PaletteFileExtension(format))));
    // The error code keeps create_directories from throwing. The test below decides instead: a
    // directory that already exists passes, a plain file of that name does not.
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out))
        throw FileError("Cannot create the output directory " + PathToUtf8(out));
    // The writers take no directory argument; the target is handed to them through this setting,
    // which must be in place before they run.
    ws.settings.paths.cluts = PathToUtf8(out);
    // Every table, also when there is only one (the button needs two).
    try {
        if (format == TPaletteFormat::Jasc)
            WriteAllPalettes(ws.ForGraphics());
        else
            WriteAllPalettesAs(ws.ForGraphics(), format);
    } catch (const GildwerkError&) {
        try {
            // The memo lines gathered up to the failure are still printed, and the original error
            // follows through the rethrow.
            PrintLines(ws.graphics.palette.PaletteMemo);
        } catch (const GildwerkError& e) {
            ctx.host.ShowMessage(e.what());
        }
        throw;
    }
    ctx.host.SetProgress(ProgressBar::Palette, 0, 0);
    PrintLines(ws.graphics.palette.PaletteMemo);
    return 0;
}

// --- testsave -----------------------------------------------------------------------------

int RunTestSave(CliContext& ctx, const ContainerOptions& o) {
    const fs::path file = PathFromUtf8(o.file);
    // Comes before the open, so a refused path costs no load.
    RefuseOverwrite(PathFromUtf8(o.container), file);
    if (!Open(ctx, o))
        return 1;
    // Both failures become exceptions that name the ID; Written falls through to exit code 0.
    switch (TestSaveItemById(ctx.ws, o.id, file)) {
        case TTestSaveResult::NoItem:
            throw GildwerkError("There is no item " + std::to_string(o.id));
        case TTestSaveResult::NoColors:
            throw GildwerkError("Item " + std::to_string(o.id) + " has no COLORS chunk");
        case TTestSaveResult::Written:
            break;
    }
    return 0;
}

}  // namespace

// Each subcommand gets an options object of its own, kept alive by the shared pointer in its
// callback because the parser writes into its fields after this function has returned. The
// callbacks just store the action; RunItems and the others start when it is called.
void RegisterContainerCommands(CLI::App& app, CliContext& ctx) {
    auto itemsOptions = std::make_shared<ContainerOptions>();
    CLI::App* items = app.add_subcommand(
        "items", "Open the container and print the rows of an item grid (TAB-separated)");
    AddContainerOptions(items, *itemsOptions);
    // This list of names has to agree with the keys of the map in RunItems.
    items
        ->add_option("--grid", itemsOptions->grid,
                     "Which grid: items (AnlagenGrid), shadows, effects or colours")
        ->check(CLI::IsMember({"items", "shadows", "effects", "colours"}))
        ->capture_default_str();
    items->callback([&ctx, itemsOptions] {
        ctx.action = [&ctx, itemsOptions] { return RunItems(ctx, *itemsOptions); };
    });

    auto showOptions = std::make_shared<ContainerOptions>();
    CLI::App* show =
        app.add_subcommand("show", "Print one item's whole record as JSON, chunk by chunk");
    AddContainerOptions(show, *showOptions);
    show->add_option("id", showOptions->id, "The item's ID")->required();
    show->callback([&ctx, showOptions] {
        ctx.action = [&ctx, showOptions] { return RunShow(ctx, *showOptions); };
    });

    auto palettesOptions = std::make_shared<ContainerOptions>();
    CLI::App* palettes = app.add_subcommand(
        "palettes", "Write every colour table of the container as ID.pal (JASC) into DIR");
    AddContainerOptions(palettes, *palettesOptions);
    palettes->add_option("--out", palettesOptions->out, "The directory to write into")
        ->required()
        ->type_name("DIR");
    palettes
        ->add_option("--format", palettesOptions->format,
                     "jasc (ID.pal), gpl (GIMP, ID.gpl), act (Adobe, ID.act) or png (16 x 16 "
                     "swatch, ID.png)")
        ->check(CLI::IsMember({"jasc", "gpl", "act", "png"}))
        ->capture_default_str();
    palettes->callback([&ctx, palettesOptions] {
        ctx.action = [&ctx, palettesOptions] { return RunPalettes(ctx, *palettesOptions); };
    });

    auto testSaveOptions = std::make_shared<ContainerOptions>();
    CLI::App* testSave = app.add_subcommand(
        "testsave",
        "Write one item back in container form (the item, then its blocks' pixel "
        "data), as the hex window's test save does");
    AddContainerOptions(testSave, *testSaveOptions);
    testSave->add_option("id", testSaveOptions->id, "The item's ID")->required();
    // Here --out fills the file field with a single file; the option of the same name in palettes
    // fills out with a directory.
    testSave->add_option("-o,--out", testSaveOptions->file, "The file to write")
        ->required()
        ->type_name("FILE");
    testSave->callback([&ctx, testSaveOptions] {
        ctx.action = [&ctx, testSaveOptions] { return RunTestSave(ctx, *testSaveOptions); };
    });
}

}  // namespace gw::cli
