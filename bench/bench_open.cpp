// The headless open of a large container beside a baseline that only reads the same file into
// a fresh buffer and counts its "ENTRY" tags with memchr and memcmp.
//
//   bench_open                       the benchmarks, then open and baseline in fresh processes
//                                    in turns, back to back and 3 s apart: times, peak
//                                    resident sizes and their ratio
//   bench_open --child open FILE     (internal) one open: milliseconds and peak bytes
//   bench_open --child baseline FILE (internal) one baseline run, the same
//   bench_open --write FILE          writes the benchmark's container, e.g. for hyperfine
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 4000;
constexpr int64_t kBytes = 100'000'000;

// Reads the whole file into freshly allocated memory and counts the ENTRY tags. The buffer is
// handed back, so that releasing it is not timed (as the open's teardown is not).
size_t BaselineRun(const std::filesystem::path& path, std::unique_ptr<uint8_t[]>* keep = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.string());
    struct stat st {};
    ::fstat(fd, &st);
    const auto n = static_cast<size_t>(st.st_size);
    std::unique_ptr<uint8_t[]> buf(new uint8_t[n + 1]);
    for (size_t done = 0; done < n;) {
        const ssize_t r = ::read(fd, buf.get() + done, n - done);
        if (r <= 0)
            throw std::runtime_error("read failed");
        done += static_cast<size_t>(r);
    }
    ::close(fd);
    size_t count = 0;
    const uint8_t* p = buf.get();
    const uint8_t* end = p + n;
    while (p < end) {
        const void* hit = std::memchr(p, 'E', static_cast<size_t>(end - p));
        if (!hit)
            break;
        p = static_cast<const uint8_t*>(hit);
        if (end - p >= 5 && std::memcmp(p, "ENTRY", 5) == 0)
            ++count;
        ++p;
    }
    if (keep)
        *keep = std::move(buf);
    return count;
}

struct BenchFile {
    test::TempDir dir;
    std::filesystem::path path = dir / "Anlagen.dat";
    int64_t size = 0;
    BenchFile() {
        size = test::LargeContainer(kItems, kBytes).WriteTo(path).size;
        // Warm the page cache, so both sides read from memory.
        BaselineRun(path);
    }
};

const BenchFile& File() {
    static BenchFile file;
    return file;
}

// A fresh workspace with its text resources, as the CLI has it before the open.
std::unique_ptr<Workspace> FreshWorkspace() {
    auto ws = std::make_unique<Workspace>();
    test::InitTestWorkspace(*ws);
    return ws;
}

size_t OpenRun(Workspace& ws, const std::filesystem::path& path) {
    TOpenOptions options;
    options.writeSettings = false;
    if (!OpenContainer(ws, path, options))
        throw std::runtime_error("open failed");
    return ws.container.itemList.size();
}

void BM_Baseline(benchmark::State& state) {
    const BenchFile& f = File();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> buffer;
        benchmark::DoNotOptimize(BaselineRun(f.path, &buffer));
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_Open(benchmark::State& state) {
    const BenchFile& f = File();
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = FreshWorkspace();
        state.ResumeTiming();
        benchmark::DoNotOptimize(OpenRun(*ws, f.path));
        state.PauseTiming();
        ws.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

// A second open into the same workspace reuses the image's memory but first releases the
// records of the first.
void BM_Reopen(benchmark::State& state) {
    const BenchFile& f = File();
    auto ws = FreshWorkspace();
    OpenRun(*ws, f.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenRun(*ws, f.path));
    state.SetBytesProcessed(state.iterations() * f.size);
}

// Baseline and open in turns, so that both see the same machine state; reports the ratio.
void BM_OpenVsBaseline(benchmark::State& state) {
    const BenchFile& f = File();
    double baseline = 0;
    double open = 0;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> buffer;
        auto ws = FreshWorkspace();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(BaselineRun(f.path, &buffer));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(OpenRun(*ws, f.path));
        const auto t2 = Clock::now();
        baseline += std::chrono::duration<double, std::milli>(t1 - t0).count();
        open += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        buffer.reset();
        ws.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = baseline / n;
    state.counters["open_ms"] = open / n;
    state.counters["ratio"] = open / baseline;
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenVsBaseline)->Unit(benchmark::kMillisecond)->MinTime(4.0);

// The high-water mark of this process's resident memory, in bytes.
long PeakResident() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}

struct ChildResult {
    double ms = -1;
    double peak = -1;
};

// Runs `what` once in a fresh process, which reports its time and its peak resident size.
ChildResult RunChild(const std::string& self, const char* what, const std::string& path) {
    const std::string cmd = "'" + self + "' --child " + what + " '" + path + "'";
    ChildResult r;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%lf %lf", &r.ms, &r.peak) != 2)
            r = {};
        ::pclose(p);
    }
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        test::LargeContainer(kItems, kBytes).WriteTo(argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        const bool open = std::strcmp(argv[2], "open") == 0;
        std::unique_ptr<Workspace> ws;
        if (open)
            ws = FreshWorkspace();
        std::unique_ptr<uint8_t[]> buffer;
        const auto t0 = Clock::now();
        if (open)
            OpenRun(*ws, argv[3]);
        else
            BaselineRun(argv[3], &buffer);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::printf("%.3f %ld\n", ms, PeakResident());
        std::fflush(stdout);
        std::_Exit(0);  // the teardown is not part of either
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Fresh processes in turns: every run starts with untouched memory, as the CLI does.
    // Back to back, a run mostly gets the pages its predecessor gave back; after a pause, a
    // virtual machine may have handed them to its host, and touching them first costs more.
    const BenchFile& f = File();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const double size = static_cast<double>(f.size);
    std::printf("file: %.1f MB, %d items\n", size / 1e6, kItems);
    for (const int pauseSeconds : {0, 3}) {
        const int runs = pauseSeconds == 0 ? 9 : 5;
        std::vector<double> openMs, baseMs, openPeak, basePeak;
        for (int i = 0; i < runs; ++i) {
            ::sleep(static_cast<unsigned>(pauseSeconds));
            const ChildResult b = RunChild(self, "baseline", f.path.string());
            ::sleep(static_cast<unsigned>(pauseSeconds));
            const ChildResult o = RunChild(self, "open", f.path.string());
            baseMs.push_back(b.ms);
            basePeak.push_back(b.peak);
            openMs.push_back(o.ms);
            openPeak.push_back(o.peak);
        }
        std::printf("fresh processes in turns, %d s apart, medians of %d:\n", pauseSeconds, runs);
        std::printf("  baseline %7.1f ms, peak resident %6.1f MB = file + %5.1f MB\n",
                    Median(baseMs), Median(basePeak) / 1e6, (Median(basePeak) - size) / 1e6);
        std::printf("  open     %7.1f ms, peak resident %6.1f MB = file + %5.1f MB\n",
                    Median(openMs), Median(openPeak) / 1e6, (Median(openPeak) - size) / 1e6);
        std::printf("  open / baseline: %.2f\n", Median(openMs) / Median(baseMs));
    }
    return 0;
}
