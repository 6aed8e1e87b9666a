// items: the rows of an item grid; show: one item's record as JSON; palettes: every colour
// table as a JASC palette file.
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "bgruppen/BGruppenState.h"
#include "cli/Cli.h"
#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "session/OpenContainer.h"

namespace gw::cli {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

struct ContainerOptions {
    std::string container;
    std::string grid = "items";
    std::string out;
    int32_t id = 0;
    bool noAutoCheck = false;
};

void AddContainerOptions(CLI::App* cmd, ContainerOptions& o) {
    cmd->add_option("container", o.container, "The container (Anlagen.dat or Anlagen.addon)")
        ->required()
        ->check(CLI::ExistingFile);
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
            out += row[c];
        }
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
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
        PrintRows(grid, true);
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

// The count of entries a size field describes, within the table's capacity.
size_t Count(int64_t size, int per, size_t capacity) {
    return size <= 0 ? 0 : std::min(static_cast<size_t>(size / per), capacity);
}

json Named(const char* prefix, int first, std::initializer_list<int64_t> values) {
    json j = json::object();
    int n = first;
    for (const int64_t v : values)
        j[prefix + std::to_string(n++)] = v;
    return j;
}

void Merge(json& into, const json& from) {
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()] = it.value();
}

json TypeText(const TTypeTextChunk& c) {
    return {{"position", c.position},
            {"text length", c.textLength},
            {"line number", c.lineNumber},
            {"text", Text(c.text)}};
}

json TypeTextPair(const TTypeTextPairChunk& c) {
    return {{"position", c.position},
            {"line numbers", {c.lineNumber[0], c.lineNumber[1]}},
            {"texts", {Text(c.text[0]), Text(c.text[1])}}};
}

json Mask(const TMaskChunk& m) {
    json cells = json::array();
    for (int r = 0; r < std::clamp(m.rows, 0, 32); ++r) {
        json row = json::array();
        for (int c = 0; c < 32; ++c)
            row.push_back(m.Cell(r, c));
        cells.push_back(row);
    }
    return {{"position", m.position}, {"columns", m.columns}, {"rows", m.rows}, {"cells", cells}};
}

json Points(const TPointsChunk& c) {
    json pts = json::array();
    for (size_t i = 0; i < Count(c.size, 8, 21); ++i)
        pts.push_back({{"x", Num(c.points[i].x)}, {"y", Num(c.points[i].y)}});
    return {{"position", c.position}, {"size", c.size}, {"points", pts}};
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
    const auto& v = r.version2;
    j["VERSION2"] = {{"position", v.position}, {"size", v.size},   {"Word0", v.word0},
                     {"Word1", v.word1},       {"Word2", v.word2}, {"Integer0", v.integer0},
                     {"Integer1", v.integer1}, {"Word3", v.word3}, {"Integer2", v.integer2},
                     {"Integer3", v.integer3}};
    const auto& h = r.head;
    json head = {{"position", h.position}, {"size", h.size}};
    Merge(head, Named("Byte", 1,
                      {h.byte1, h.byte2, h.byte3, h.byte4, h.byte5, h.byte6, h.byte7, h.byte8}));
    head["Word1"] = h.word1;
    Merge(head, Named("Byte", 9, {h.byte9, h.byte10}));
    Merge(head, Named("Word", 2, {h.word2, h.word3}));
    Merge(head, Named("Byte", 11, {h.byte11, h.byte12, h.byte13, h.byte14}));
    head["Single1"] = Num(h.single1);
    Merge(head, Named("Word", 4, {h.word4, h.word5}));
    head["Integer1"] = h.integer1;
    Merge(head, Named("Byte", 15, {h.byte15, h.byte16, h.byte17, h.byte18}));
    Merge(head,
          Named("Word", 6,
                {h.word6, h.word7, h.word8, h.word9, h.word10, h.word11, h.word12, h.word13}));
    head["Integer2"] = h.integer2;
    j["HEAD"] = head;
    j["PRODTYPE"] = TypeText(r.prodType);
    const auto& p = r.prod3;
    json prod3 = {{"position", p.position}, {"size", p.size}};
    for (size_t i = 0; i < 4; ++i)
        prod3["Word" + std::to_string(i + 1)] = p.words[i];
    for (size_t i = 0; i < 8; ++i)
        prod3["Single" + std::to_string(i + 1)] = Num(p.singles[i]);
    for (size_t i = 0; i < 10; ++i)
        prod3["Byte" + std::to_string(i + 1)] = p.bytes[i];
    for (size_t i = 4; i < 12; ++i)
        prod3["Word" + std::to_string(i + 1)] = p.words[i];
    prod3["Byte11"] = p.bytes[10];
    prod3["Byte12"] = p.bytes[11];
    j["PROD3"] = prod3;
    j["INFRAMIN"] = TypeText(r.inframin);
    j["FORSCHTYPE"] = TypeText(r.forschType);
    j["WARE"] = TypeTextPair(r.ware);
    j["ROHSTOFF"] = TypeTextPair(r.rohstoff);
    j["BAUSAMPLE"] = {{"position", r.bauSample.position},
                      {"text length", r.bauSample.textLength},
                      {"text", Text(r.bauSample.text)}};
    j["WALKMASK"] = Mask(r.walkMask);
    j["SHOTMASK"] = Mask(r.shotMask);
    j["OWNMASK"] = Mask(r.ownMask);
    json hm = json::array();
    for (int row = 0; row < std::clamp(r.highMap.rows, 0, 24); ++row)
        hm.push_back(Array(r.highMap.cells[static_cast<size_t>(row)],
                           static_cast<size_t>(std::clamp(r.highMap.width, 0, 24))));
    j["HIGHMAP"] = {{"position", r.highMap.position},
                    {"size", r.highMap.size},
                    {"width", r.highMap.width},
                    {"rows", r.highMap.rows},
                    {"cells", hm}};
    json fp = json::array();
    for (size_t i = 0; i < Count(r.firePos.size, 12, 21); ++i) {
        const auto& pt = r.firePos.points[i];
        fp.push_back({{"x", Num(pt.x)}, {"y", Num(pt.y)}, {"z", Num(pt.z)}});
    }
    j["FIREPOS"] = {{"position", r.firePos.position}, {"size", r.firePos.size}, {"points", fp}};
    j["OBJECTPOS"] = {{"position", r.objectPos.position}, {"size", r.objectPos.size}};
    j["SCHUSS"] = Points(r.schuss);
    j["FIRE"] = Points(r.fire);
    j["AUSPOS"] = Points(r.ausPos);
    json cp = json::array();
    for (size_t i = 0; i < Count(r.conpo2.size, 3, 64); ++i)
        cp.push_back(
            {{"x", r.conpo2.x[i]}, {"y", r.conpo2.y[i]}, {"orientation", r.conpo2.orientation[i]}});
    j["CONPO2"] = {{"position", r.conpo2.position}, {"size", r.conpo2.size}, {"entries", cp}};
    const auto& w = r.wplane;
    j["WPLANE"] = {{"position", w.position}, {"size", w.size},
                   {"Integer1", w.integer1}, {"Singles1", Array(w.singles1)},
                   {"Integer2", w.integer2}, {"Singles2", Array(w.singles2)}};
    json ep = json::array();
    for (size_t i = 0; i < Count(r.entrance.size, 8, 32); ++i)
        ep.push_back({{"x", Num(r.entrance.x[i])},
                      {"y", Num(r.entrance.y[i])},
                      {"grid x", r.entrance.gridX[i]},
                      {"grid y", r.entrance.gridY[i]}});
    j["ENTRANCE"] = {{"position", r.entrance.position}, {"size", r.entrance.size}, {"points", ep}};
    j["COLORS"] = {{"position", r.colors.position},
                   {"size", r.colors.size},
                   {"values", Array(r.colors.values)}};
    json codes = json::array();
    for (int i = 0; i < r.chunkCodes.count; ++i)
        codes.push_back(r.chunkCodes.codes[static_cast<size_t>(i)]);
    j["HAEUSER"] = {{"position", r.houseGraphicsPos},
                    {"size", r.houseSize},
                    {"chunkCodes", codes},
                    {"ENTRY", GraphicsEntry(r.graphicsEntry)},
                    {"normal", Group(r.normal())},
                    {"SHADOW", {{"position", r.shadowPos}, {"values", Array(r.shadowValues)}}},
                    {"shadow", Group(r.shadow())},
                    {"effect ENTRY", GraphicsEntry(r.effectEntry)},
                    {"effects", Group(r.effects())},
                    {"blockErrorFlag", r.blockErrorFlag}};
    return j;
}

int RunShow(CliContext& ctx, const ContainerOptions& o) {
    if (!Open(ctx, o))
        return 1;
    SelectItemById(ctx.ws.container, o.id);
    if (!ctx.ws.container.currentItem)
        throw GildwerkError("There is no item " + std::to_string(o.id));
    const std::string text = ItemJson(*ctx.ws.container.currentItem).dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// --- palettes -----------------------------------------------------------------------------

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
        for (const auto& line : ws.graphics.palette.PaletteMemo)
            std::printf("%s\n", line.c_str());
        throw;
    }
    ctx.host.SetProgress(ProgressBar::Palette, 0, 0);
    for (const auto& line : ws.graphics.palette.PaletteMemo)
        std::printf("%s\n", line.c_str());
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
}

}  // namespace gw::cli
