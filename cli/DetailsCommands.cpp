// details: what the item view shows after a mouse-up on an item's row, as one JSON object.
#include <nlohmann/json.hpp>

#include "cli/Cli.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "graphics/BlockRender.h"
#include "session/ItemDetails.h"
#include "session/OpenContainer.h"

namespace gw::cli {

namespace {

struct DetailsOptions {
    std::string container;
    std::string grid = "anlagen";
    int32_t id = 0;
    bool noAutoCheck = false;
};

// Every panel with its caption, every memo with its lines, every type box with its selected
// line (-1: none) and ErrorLabel with its visibility.
nlohmann::json DetailsJson(const TItemDetails& v) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [name, caption] : v.captions)
        j[name] = caption;
    for (const auto& [name, lines] : v.memos)
        j[name] = lines;
    for (const auto& [name, line] : v.combos)
        j[name] = line;
    j["ErrorLabel"] = v.errorLabelVisible;
    return j;
}

int RunDetails(CliContext& ctx, const DetailsOptions& o) {
    const int mode = o.grid == "shadows"   ? kRenderShadow
                     : o.grid == "effects" ? kRenderEffects
                                           : kRenderNormal;
    TOpenOptions open;
    open.autoCheck = !o.noAutoCheck;
    open.writeSettings = false;
    const bool opened = OpenContainer(ctx.ws, PathFromUtf8(o.container), open);
    ctx.host.SetProgress(ProgressBar::Main, 0, 0);
    if (!opened)
        return 1;
    const TStringGrid& grid = ItemGridOf(ctx.ws, mode);
    int row = -1;
    for (int r = 1; r < grid.RowCount() && row < 0; ++r)
        if (grid.Cell(0, r) == std::to_string(o.id))
            row = r;
    if (row < 0)
        throw GildwerkError("There is no item " + std::to_string(o.id) + " in the " + o.grid +
                            " grid");
    TItemView view;  // a freshly created window's
    try {
        EffectsGridMouseUp(ctx.ws, view, mode, row);
    } catch (const GildwerkError&) {
        // A stop after the details were filled (a palette slot above 5): they are printed,
        // the message follows on stderr.
        if (view.selections > 0) {
            try {
                WriteStdout(DetailsJson(view.details).dump(2) + "\n");
            } catch (const GildwerkError& e) {
                ctx.host.ShowMessage(e.what());
            }
        }
        throw;
    }
    WriteStdout(DetailsJson(view.details).dump(2) + "\n");
    return 0;
}

}  // namespace

void RegisterDetailsCommands(CLI::App& app, CliContext& ctx) {
    auto o = std::make_shared<DetailsOptions>();
    CLI::App* cmd = app.add_subcommand(
        "details",
        "Print what the item view shows for one item (every panel, memo and type "
        "box by name) as JSON");
    cmd->add_option("container", o->container, "The container (Anlagen.dat or Anlagen.addon)")
        ->required();
    cmd->add_option("id", o->id, "The item's ID")->required();
    cmd->add_option("--grid", o->grid,
                    "The grid whose row is clicked: anlagen (every item, render mode 0), shadows "
                    "(3) or effects (6)")
        ->check(CLI::IsMember({"anlagen", "shadows", "effects"}))
        ->capture_default_str();
    cmd->add_flag("--no-auto-check", o->noAutoCheck,
                  "Keep the stored block counts of the few items known to be wrong (the "
                  "AutoCheck box unchecked)");
    cmd->callback([&ctx, o] { ctx.action = [&ctx, o] { return RunDetails(ctx, *o); }; });
}

}  // namespace gw::cli
