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
#include "session/OpenContainer.h"
#include "session/TestSave.h"

namespace gw::cli {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

struct ContainerOptions {
    std::string container;
    std::string grid = "items";
    std::string out;
    std::string file;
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

bool Open(CliContext& ctx, const ContainerOptions& o) {
    TOpenOptions open;
    open.autoCheck = !o.noAutoCheck;
    open.writeSettings = false;
    const bool ok = OpenContainer(ctx.ws, PathFromUtf8(o.container), open);
    ctx.host.SetProgress(ProgressBar::Main, 0, 0);
    return ok;
}

// A cell's text as one field of a TAB-separated row: backslash, TAB, LF and CR are written
// as \\, \t, \n and \r.
void AppendCell(std::string& out, const std::string& cell) {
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
    int last = grid.RowCount() - 1;
    if (dropEmptyTail) {
        auto empty = [&](int r) {
            for (const auto& cell : grid.Row(r))
                if (!cell.empty())
                    return false;
            return true;
        };
        while (last >= 1 && empty(last))
            --last;
    }
    std::string out;
    for (int r = 1; r <= last; ++r) {
        const auto& row = grid.Row(r);
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += '\t';
            AppendCell(out, row[c]);
        }
        out += '\n';
    }
    WriteStdout(out);
    FinishStdout();
}

int RunItems(CliContext& ctx, const ContainerOptions& o) {
    const std::map<std::string, const TStringGrid*> grids = {
        {"items", &ctx.ws.container.AnlagenGrid},
        {"shadows", &ctx.ws.graphics.ShadowsGrid},
        {"effects", &ctx.ws.graphics.EffectsGrid},
        {"colours", &ctx.ws.graphics.ColourGrid}};
    const TStringGrid& grid = *grids.at(o.grid);
    try {
        if (!Open(ctx, o))
            return 1;
    } catch (const GildwerkError&) {
        // The rows built before the error are printed, the message follows on stderr.
        try {
            PrintRows(grid, true);
        } catch (const GildwerkError& e) {
            ctx.host.ShowMessage(e.what());
        }
        throw;
    }
    PrintRows(grid, false);
    return 0;
}

// --- show ---------------------------------------------------------------------------------

// A single as the shortest decimal that reads back to it (0.1667, not 0.16670000553131104).
json Num(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::stod(std::string(buffer, end)) : static_cast<double>(value);
}

std::string Text(const std::string& bytes) {
    return ConvertToUtf8(bytes);
}

template <typename T, size_t N>
json Array(const std::array<T, N>& values, size_t count = N) {
    json a = json::array();
    for (size_t i = 0; i < std::min(count, N); ++i) {
        if constexpr (std::is_floating_point_v<T>)
            a.push_back(Num(values[i]));
        else
            a.push_back(static_cast<int64_t>(values[i]));
    }
    return a;
}

// One value as the record holds it.
json Value(const TFieldValue& v) {
    if (const auto* text = std::get_if<std::string_view>(&v))
        return Text(std::string(*text));
    if (const auto* single = std::get_if<float>(&v))
        return Num(*single);
    return std::get<int64_t>(v);
}

// A field under its label: one value, a list, a table's entries (as many as the size
// describes) or rows of cells.
json Field(const TChunkDesc& chunk, const TFieldDesc& f, const TItemRecord& r) {
    switch (f.type) {
        case TFieldType::Table: {
            json entries = json::array();
            for (size_t i = 0; i < chunk.Entries(r, f); ++i) {
                json entry = json::object();
                for (const TFieldDesc& column : f.columns)
                    entry[column.label] = Value(column.Value(r, i));
                entries.push_back(entry);
            }
            return entries;
        }
        case TFieldType::Cells: {
            const TCellShape shape = f.shape(r);
            json cells = json::array();
            for (size_t row = 0; row < shape.rows; ++row) {
                json cellRow = json::array();
                for (size_t col = 0; col < shape.columns; ++col)
                    cellRow.push_back(f.cell(r, row, col));
                cells.push_back(cellRow);
            }
            return cells;
        }
        default:
            break;
    }
    if (f.count == 1)
        return Value(f.Value(r));
    json values = json::array();
    for (size_t i = 0; i < f.count; ++i)
        values.push_back(Value(f.Value(r, i)));
    return values;
}

// The chunk's position and its fields; a field laid out differently by size is given once.
json Chunk(const TChunkDesc& chunk, const TItemRecord& r) {
    json j = {{"position", chunk.Position(r)}};
    for (const TFieldDesc& f : chunk.fields)
        if (!j.contains(f.label))
            j[f.label] = Field(chunk, f, r);
    return j;
}

json Block(const TBshBlock& b) {
    return {{"position", b.position},       {"name", Text(b.name)},       {"word12", b.word12},
            {"word14", b.word14},           {"dataOffset", b.dataOffset}, {"value20", b.value20},
            {"value24", b.value24},         {"width", b.width},           {"height", b.height},
            {"paletteSlot", b.paletteSlot}, {"word4", b.word4},           {"encoding", b.encoding}};
}

json Group(const TGraphicsGroup& g) {
    json body2 = {{"position", g.body2.position}, {"size", g.body2.size}};
    for (size_t i = 0; i < 6; ++i)
        body2["Word" + std::to_string(i + 1)] = g.body2.words[i];
    for (size_t i = 0; i < 8; ++i)
        body2["Single" + std::to_string(i + 1)] = Num(g.body2.singles[i]);
    json textures = json::array();
    for (size_t z = 0; z < 3; ++z) {
        const TZoomTextures& t = g.zoom[z];
        json blocks = json::array();
        for (const auto& b : t.blocks)
            blocks.push_back(Block(b));
        textures.push_back({{"position", g.texturesPos[z]},
                            {"structure size", t.structureSize},
                            {"value16", t.value16},
                            {"blockCount", t.blockCount},
                            {"Bitmapsize x", t.firstWidth},
                            {"Bitmapsize y", t.firstHeight},
                            {"paletteSlot", t.paletteSlot},
                            {"word4", t.word4},
                            {"blocks", blocks}});
    }
    return {{"BODY2", body2},
            {"ANIM",
             {{"position", g.anim.position},
              {"size", g.anim.size},
              {"words", Array(g.anim.words)},
              {"values", Array(g.anim.values)}}},
            {"SOUND2",
             {{"position", g.sound2.position},
              {"size", g.sound2.size},
              {"data", Array(g.sound2.data)}}},
            {"GFXDATA",
             {{"position", g.gfxData.position},
              {"Integer1", g.gfxData.size},
              {"name", Text(g.gfxData.name)},
              {"words", Array(g.gfxData.words)}}},
            {"TEXTURES", textures},
            {"TITLE", {{"position", g.titlePos}, {"text", Text(g.titleText)}}}};
}

json GraphicsEntry(const TGraphicsEntry& e) {
    return {{"position", e.position},   {"Anz Bytes", e.anzBytes},   {"Word1", e.word1},
            {"Word2", e.word2},         {"Single1", Num(e.single1)}, {"Single2", Num(e.single2)},
            {"Single3", Num(e.single3)}};
}

json ItemJson(const TItemRecord& r) {
    json j;
    j["ENTRY"] = {{"position", r.entry.position},
                  {"size", r.entry.size},
                  {"Integer1", r.entry.integer1},
                  {"ID", r.entry.id}};
    for (const TChunkDesc& chunk : ChunkDescs())
        j[std::string(chunk.name)] = Chunk(chunk, r);
    json codes = json::array();
    for (int i = 0; i < r.chunkCodes.count; ++i)
        codes.push_back(r.chunkCodes.codes[static_cast<size_t>(i)]);
    // The graphics part of HAEUSER.
    json& house = j["HAEUSER"];
    house["chunkCodes"] = codes;
    house["ENTRY"] = GraphicsEntry(r.graphicsEntry);
    house["normal"] = Group(r.normal());
    house["SHADOW"] = {{"position", r.shadowPos}, {"values", Array(r.shadowValues)}};
    house["shadow"] = Group(r.shadow());
    house["effect ENTRY"] = GraphicsEntry(r.effectEntry);
    house["effects"] = Group(r.effects());
    house["blockErrorFlag"] = r.blockErrorFlag;
    return j;
}

int RunShow(CliContext& ctx, const ContainerOptions& o) {
    if (!Open(ctx, o))
        return 1;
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
    const fs::path out = fs::absolute(PathFromUtf8(o.out));
    if (!Open(ctx, o))
        return 1;
    Workspace& ws = ctx.ws;
    for (const auto& t : ws.graphics.colourTables)
        RefuseOverwrite(container, out / (std::to_string(t.id) + ".pal"));
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out))
        throw FileError("Cannot create the output directory " + PathToUtf8(out));
    ws.settings.paths.cluts = PathToUtf8(out);
    // Every table, also when there is only one (the button needs two).
    try {
        WriteAllPalettes(ws.ForGraphics());
    } catch (const GildwerkError&) {
        try {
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
    RefuseOverwrite(PathFromUtf8(o.container), file);
    if (!Open(ctx, o))
        return 1;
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

void RegisterContainerCommands(CLI::App& app, CliContext& ctx) {
    auto itemsOptions = std::make_shared<ContainerOptions>();
    CLI::App* items = app.add_subcommand(
        "items", "Open the container and print the rows of an item grid (TAB-separated)");
    AddContainerOptions(items, *itemsOptions);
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
    testSave->add_option("-o,--out", testSaveOptions->file, "The file to write")
        ->required()
        ->type_name("FILE");
    testSave->callback([&ctx, testSaveOptions] {
        ctx.action = [&ctx, testSaveOptions] { return RunTestSave(ctx, *testSaveOptions); };
    });
}

}  // namespace gw::cli
