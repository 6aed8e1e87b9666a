// The open command in the main window (offscreen, window shown) beside the headless open of
// the same large container, in turns in one run. Each side opens into a fresh workspace, as
// the first open of a session does; creating and closing the windows is not timed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "core/WindowSettings.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/ShadowPage.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/GridView.h"
#include "ui/StringGridModel.h"

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 4000;
constexpr int64_t kBytes = 100'000'000;
constexpr int kSpriteItems = 1500;

struct BenchFiles {
    explicit BenchFiles(bool sprites = false) : sprites_(sprites) { Make(); }
    bool sprites_;
    test::TempDir dir;
    std::filesystem::path container = dir / "Anlagen.dat";
    std::filesystem::path programDir = dir / "program";
    int64_t size = 0;
    void Make() {
        // The sprite container's blocks hold real pictures; the large container's blocks are
        // filler that does not decode.
        size =
            (sprites_ ? test::SpriteContainer(kSpriteItems) : test::LargeContainer(kItems, kBytes))
                .WriteTo(container)
                .size;
        std::filesystem::create_directories(programDir);
        for (const auto& entry : std::filesystem::directory_iterator(test::ResourceDir()))
            if (entry.path().extension() == ".txt")
                std::filesystem::copy_file(entry.path(), programDir / entry.path().filename());
        // Warm the page cache, so both sides read from memory.
        Workspace ws;
        HeadlessOpen(ws);
    }
    void HeadlessOpen(Workspace& ws) const {
        test::InitTestWorkspace(ws);
        TOpenOptions options;
        options.writeSettings = false;
        if (!OpenContainer(ws, container, options))
            throw std::runtime_error("open failed");
    }
};

const BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

const BenchFiles& SpriteFiles() {
    static BenchFiles files(true);
    return files;
}

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time of the process (all its threads), in milliseconds: on a shared machine the wall
// time of one selection also holds the time other processes ran.
double CpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the event loop until shown windows have painted themselves: showing them posts their
// layout, which posts their first paint, so one run does not get that far.
void SettleWindows() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// One headless open and one open through the open command, in turns; reports the ratio.
// Argument 0: the container is the last one opened, and the settings file stays as it is;
// 1: another container was opened last, so the open rewrites the settings file.
void BM_GuiOpenVsHeadless(benchmark::State& state) {
    const bool settingsChange = state.range(0) != 0;
    const BenchFiles& f = Files();
    const QString fileName = QString::fromStdString(PathToUtf8(f.container));
    double headless = 0;
    double gui = 0;
    double shown = 0;  // of gui: the events after the open command returned
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<Workspace>();
        test::InitTestWorkspace(*ws);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        {
            TOpenOptions options;
            options.writeSettings = false;
            if (!OpenContainer(*ws, f.container, options))
                throw std::runtime_error("open failed");
        }
        headless += Millis(Clock::now() - t0);
        state.PauseTiming();
        ws.reset();

        GuiHost host;
        Workspace guiWs(&host);
        auto w =
            std::make_unique<TWindows>(CreateWindows(guiWs, host, PathToUtf8(f.programDir) + "/"));
        ShowWindows(*w);
        SettleWindows();
        if (settingsChange) {
            TWindowSettings recent = ReadWindowSettings(guiWs.settings);
            AddRecentFile(recent, PathToUtf8(f.dir / "other" / "Anlagen.dat"));
            WriteWindowSettings(guiWs.settings, recent);
        }
        state.ResumeTiming();
        const auto t1 = Clock::now();
        if (!w->form1->OpenContainerFile(fileName))
            throw std::runtime_error("GUI open failed");
        const auto t2 = Clock::now();
        // Until the window shows the result.
        QApplication::processEvents();
        gui += Millis(Clock::now() - t1);
        shown += Millis(Clock::now() - t2);
        state.PauseTiming();
        w->form1->close();
        QApplication::processEvents();
        // The members go in reverse order: the input dialog is a child of the main window.
        w.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["headless_ms"] = headless / n;
    state.counters["gui_ms"] = gui / n;
    state.counters["gui_shown_ms"] = shown / n;
    state.counters["ratio"] = gui / headless;
}

BENCHMARK(BM_GuiOpenVsHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);

// Selecting items in the item grids, as a mouse-up on a row does: details, pictures, colour
// table and previews, until the window has shown them. Rows spread over the whole grid, each of
// the three grids in turn; reports the median and the worst time of one selection. Argument 0:
// the large container (its blocks do not decode: each selection ends with a message); 1: a
// container of sprite items whose blocks are real pictures.
// Closes every message box as it opens, as a user pressing OK would, and keeps its text.
class MessageBoxCloser : public QObject {
  public:
    MessageBoxCloser() { qApp->installEventFilter(this); }
    ~MessageBoxCloser() override { qApp->removeEventFilter(this); }
    std::vector<QString> messages;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                messages.push_back(box->text());
                QMetaObject::invokeMethod(
                    box, [box] { box->done(0); }, Qt::QueuedConnection);
            }
        return false;
    }
};

void BM_GuiSelectItem(benchmark::State& state) {
    const BenchFiles& f = state.range(0) == 1 ? SpriteFiles() : Files();
    MessageBoxCloser boxes;
    GuiHost host;
    Workspace ws(&host);
    auto w = std::make_unique<TWindows>(CreateWindows(ws, host, PathToUtf8(f.programDir) + "/"));
    ShowWindows(*w);
    if (!w->form1->OpenContainerFile(QString::fromStdString(PathToUtf8(f.container))))
        throw std::runtime_error("GUI open failed");
    QApplication::processEvents();
    TGridView* grids[3] = {w->form1->AnlagenGrid, w->form1->ShadowSheet->ShadowsGrid,
                           w->form1->EffectsSheet->EffectsGrid};
    struct Time {
        double wall;
        double cpu;
    };
    std::vector<Time> times;
    int step = 0;
    for (auto _ : state) {
        TGridView* grid = grids[step % 3];
        const int rows = grid->GridModel()->Grid().RowCount() - 1;
        const int row = 1 + static_cast<int>((int64_t{step} * 7919) % std::max(rows, 1));
        ++step;
        const auto t0 = Clock::now();
        const double c0 = CpuMillis();
        emit grid->MouseUp(0, row, Qt::LeftButton);
        QApplication::processEvents();
        times.push_back({Millis(Clock::now() - t0), CpuMillis() - c0});
    }
    std::sort(times.begin(), times.end(), [](Time a, Time b) { return a.wall < b.wall; });
    state.counters["messages"] = static_cast<double>(boxes.messages.size());
    if (!boxes.messages.empty())
        std::fprintf(stderr, "first message: %s\n", boxes.messages.front().toUtf8().constData());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2].wall;
        state.counters["worst_ms"] = times.back().wall;
        // The CPU time of the slowest selection by the clock, and the median and worst CPU
        // time of all.
        state.counters["cpu_of_worst_ms"] = times.back().cpu;
        std::sort(times.begin(), times.end(), [](Time a, Time b) { return a.cpu < b.cpu; });
        state.counters["median_cpu_ms"] = times[times.size() / 2].cpu;
        state.counters["worst_cpu_ms"] = times.back().cpu;
    }
    w->form1->close();
    QApplication::processEvents();
    w.reset();
}

BENCHMARK(BM_GuiSelectItem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
