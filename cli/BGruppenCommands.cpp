// bgruppen originals | rewrite | show: the population-group file BGruppen.dat.
#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>

#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenReader.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "cli/Cli.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "graphics/GraphicsState.h"

namespace gw::cli {

namespace {

using json = nlohmann::ordered_json;

// One object serves the three subcommands, since a single one of them runs per call; originals
// leaves input empty.
struct BGruppenOptions {
    std::string input;
    std::string output;
};

// A single as the shortest decimal that reads back to it (0.4, not 0.4000000059604645).
double ShortDecimal(float value) {
    // The detour through text is what shortens the output: 0.4f becomes "0.4", and the double
    // nearest to that text is printed as 0.4 again. An infinite or NaN value passes through as
    // well, and the JSON library writes it as null.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::stod(std::string(buffer, end)) : static_cast<double>(value);
}

// Names come from the file as single-byte text.
std::string Utf8(const std::string& text) {
    // The JSON library throws on dumping a string that is not valid UTF-8, so text from the file
    // has to pass through here before it enters a json value.
    return ConvertToUtf8(text);
}

// The element type picks the conversion at compile time: floats are shortened, strings converted,
// and other types stored as they are. The order of the array is kept, so an index in the output
// equals the index in the data.
template <typename T, size_t N>
json Array(const std::array<T, N>& values) {
    json a = json::array();
    for (const T& v : values) {
        if constexpr (std::is_same_v<T, float>)
            a.push_back(ShortDecimal(v));
        else if constexpr (std::is_same_v<T, std::string>)
            a.push_back(Utf8(v));
        else
            a.push_back(v);
    }
    return a;
}

// Writes all kNeedSlots entries without skipping unused ones, so the position in the JSON array is
// the slot number. The flags are stored as numbers, and any nonzero value becomes true.
json NeedsJson(const std::array<TNeedEntry, kNeedSlots>& needs) {
    json a = json::array();
    for (const TNeedEntry& n : needs)
        a.push_back({{"Id", n.Id},
                     {"Aufstieg", n.Aufstieg != 0},
                     {"Menge", ShortDecimal(n.Menge)},
                     {"Priority", n.Priority},
                     {"Force", n.Force != 0}});
    return a;
}

// Works on whatever the workspace holds, so ReadInput must have succeeded first. The ordered json
// type keeps the keys in the order in which they are added here; moving a line changes the printed
// layout.
json DataJson(const Workspace& ws) {
    const TBGruppenData& d = ws.bgruppen.data;
    json goods = json::array();
    // A braced list of pairs that each start with a string becomes a JSON object; an entry without
    // its key would turn the whole element into an array.
    for (const TBedarfsgutEntry& e : d.Bedarfsgueter)
        goods.push_back({{"Id", e.Id},
                         {"IdSec", e.IdSec},
                         {"BauFirst", e.BauFirst},
                         {"BauLast", e.BauLast},
                         {"Preis", e.Preis},
                         {"BonusCount", e.BonusCount},
                         {"Bonus1", e.Bonus1},
                         {"Climates1", e.Climates1},
                         {"Bonus2", e.Bonus2},
                         {"Climates2", e.Climates2},
                         {"PreisLevel", Array(e.PreisLevel)}});
    json infra = json::array();
    for (const TInfrastrukturEntry& e : d.Infrastruktur)
        infra.push_back({{"Id", e.Id},
                         {"Name", Utf8(e.Name)},
                         {"IdSec", e.IdSec},
                         {"BauFirst", e.BauFirst},
                         {"BauLast", e.BauLast},
                         {"Preis", e.Preis}});
    json groups = json::array();
    for (const TBGruppeEntry& g : d.Gruppen)
        groups.push_back({{"Nr", g.Nr},
                          {"Wohnmax", g.Wohnmax},
                          {"BauFirst", g.BauFirst},
                          {"BauLast", g.BauLast},
                          {"NoDowngrade", g.NoDowngrade != 0},
                          {"NoUpgrade", g.NoUpgrade != 0},
                          {"NahrungTab", Array(g.NahrungTab)},
                          {"BedarfTab", Array(g.BedarfTab)},
                          {"InfraTab", Array(g.InfraTab)},
                          {"VermehrTab", Array(g.VermehrTab)},
                          {"GoodsNeeds", NeedsJson(g.GoodsNeeds)},
                          {"InfraNeeds", NeedsJson(g.InfraNeeds)}});
    json out = json::object();
    out["ErzExtraName"] = Utf8(d.ErzExtraName);
    out["ErzPreis"] = Array(d.ErzPreis);
    out["BaumaterialExtraName"] = Utf8(d.BaumaterialExtraName);
    out["BaumaterialPreis"] = Array(d.BaumaterialPreis);
    out["RohstoffPreis"] = Array(d.RohstoffPreis);
    out["WaffenPreis"] = Array(d.WaffenPreis);
    out["WissenWert"] = Array(d.WissenWert);
    out["WissenStufe"] = Array(d.WissenStufe);
    out["StufenWert"] = Array(d.StufenWert);
    // Moved to spare a deep copy of the array; goods, infra and groups must not be used after
    // this.
    out["Bedarfsgueter"] = std::move(goods);
    out["Infrastruktur"] = std::move(infra);
    out["Gruppen"] = std::move(groups);
    // The name lists lie beside the data in the page's state, so they are fetched from the
    // workspace and not through d.
    out["BedarfsgutNames"] = Array(ws.bgruppen.names.BedarfsgutNames);
    out["InfrastrukturNames"] = Array(ws.bgruppen.names.InfrastrukturNames);
    out["StufenNames"] = Array(ws.bgruppen.names.StufenNames);
    return out;
}

// Notes about entries that could not be kept go to stderr, as the page shows them in its memo.
void FlushMemo(CliContext& ctx) {
    for (const std::string& line : ctx.ws.bgruppen.BGruppenMemo)
        ctx.host.ShowMessage(line);
    // Emptied after showing, because rewrite flushes twice, once after reading and once after
    // saving, and would otherwise repeat the notes of the read.
    ctx.ws.bgruppen.BGruppenMemo.clear();
}

// Reads the file as the "BGruppen.dat Datei lesen" button does. A missing file or one without
// "[BGRUPPE]" has shown its message already.
bool ReadInput(CliContext& ctx, const std::string& input) {
    const TBGruppenLoad result = LoadBGruppenFile(ctx.ws.ForBGruppen(), PathFromUtf8(input));
    // Comes before the result is examined, so the notes also appear when the load failed.
    FlushMemo(ctx);
    return result == TBGruppenLoad::Read;
}

}  // namespace

// Parsing merely stores the chosen command in ctx.action; the file work happens when that function
// is called later. ctx is captured by reference and must outlive both the app and the action.
void RegisterBGruppenCommands(CLI::App& app, CliContext& ctx) {
    auto* group = app.add_subcommand("bgruppen",
                                     "Read, show and write the population-group file BGruppen.dat");
    group->require_subcommand(1);
    // The parser keeps references to the strings inside, and the callbacks run after this function
    // has returned. The shared pointers copied into them keep the object alive.
    auto opts = std::make_shared<BGruppenOptions>();

    auto* originals = group->add_subcommand(
        "originals", "Write the built-in original values as a new BGruppen.dat");
    originals->add_option("-o,--output", opts->output, "The file to write")
        ->required()
        ->type_name("FILE");
    originals->callback([&ctx, opts] {
        ctx.action = [&ctx, opts] {
            // Nothing is read beforehand: the 1 asks for the built-in values, whereas rewrite
            // passes 0 to write the values it has just loaded.
            SaveBGruppenFile(ctx.ws.ForBGruppen(), PathFromUtf8(opts->output), 1);
            FlushMemo(ctx);
            return 0;
        };
    });

    auto* rewrite = group->add_subcommand(
        "rewrite", "Read a BGruppen.dat and write its values as a new BGruppen.dat");
    rewrite->add_option("input", opts->input, "The BGruppen.dat to read")
        ->required()
        ->type_name("IN");
    rewrite->add_option("-o,--output", opts->output, "The file to write")
        ->required()
        ->type_name("FILE");
    rewrite->callback([&ctx, opts] {
        ctx.action = [&ctx, opts] {
            // Checked before anything is read or written, so a refused output path leaves the
            // workspace untouched.
            RefuseOverwrite(PathFromUtf8(opts->input), PathFromUtf8(opts->output));
            // A failed read ends with exit code 1 before the save, so no output is written from
            // incomplete values.
            if (!ReadInput(ctx, opts->input))
                return 1;
            SaveBGruppenFile(ctx.ws.ForBGruppen(), PathFromUtf8(opts->output), 0);
            FlushMemo(ctx);
            return 0;
        };
    });

    auto* show = group->add_subcommand("show", "Read a BGruppen.dat and print its values as JSON");
    show->add_option("input", opts->input, "The BGruppen.dat to read")->required()->type_name("IN");
    show->callback([&ctx, opts] {
        ctx.action = [&ctx, opts] {
            if (!ReadInput(ctx, opts->input))
                return 1;
            // The document is built as one text, indented by two spaces, before the first byte
            // goes out; an error while converting it therefore leaves standard output empty.
            WriteStdout(DataJson(ctx.ws).dump(2) + "\n");
            return 0;
        };
    });
}

}  // namespace gw::cli
