// The headless open of a large container beside a baseline that only reads the same file into
// a fresh buffer and counts its "ENTRY" tags with memchr and memcmp.
//
//   bench_open                      the benchmarks, then the peak memory of one open and of one
//                                   baseline run, each in a fresh process
//   bench_open --peak open FILE     (internal) one open, prints the peak resident size
//   bench_open --peak baseline FILE (internal) one baseline run, the same
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Container.h"
#include "core/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 4000;
constexpr int64_t kBytes = 100'000'000;

struct BenchFile {
    test::TempDir dir;
    std::filesystem::path path = dir / "Anlagen.dat";
    int64_t size = 0;
    BenchFile() {
        size = test::LargeContainer(kItems, kBytes).WriteTo(path).size;
        // Warm the page cache, so both sides read from memory.
        Baseline();
    }
    size_t Baseline() const;
};

const BenchFile& File() {
    static BenchFile file;
    return file;
}

// Reads the whole file into freshly allocated memory and counts the ENTRY tags.
size_t BaselineRun(const std::filesystem::path& path) {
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
    return count;
}

size_t BenchFile::Baseline() const {
    return BaselineRun(path);
}

// One open in a fresh workspace, as the CLI does it.
size_t OpenRun(const std::filesystem::path& path) {
    Workspace ws;
    test::InitTestWorkspace(ws);
    TOpenOptions options;
    options.writeSettings = false;
    if (!OpenContainer(ws, path, options))
        throw std::runtime_error("open failed");
    return ws.itemList.size();
}

void BM_Baseline(benchmark::State& state) {
    const BenchFile& f = File();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Baseline());
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_Open(benchmark::State& state) {
    const BenchFile& f = File();
    for (auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<Workspace>();
        test::InitTestWorkspace(*ws);
        TOpenOptions options;
        options.writeSettings = false;
        state.ResumeTiming();
        if (!OpenContainer(*ws, f.path, options))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(ws->itemList.size());
        state.PauseTiming();
        ws.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

// A second open into the same workspace reuses the image's memory.
void BM_Reopen(benchmark::State& state) {
    const BenchFile& f = File();
    Workspace ws;
    test::InitTestWorkspace(ws);
    TOpenOptions options;
    options.writeSettings = false;
    OpenContainer(ws, f.path, options);
    for (auto _ : state) {
        if (!OpenContainer(ws, f.path, options))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(ws.itemList.size());
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

// Baseline and open in turns, so that both see the same machine state; reports the ratio.
void BM_OpenVsBaseline(benchmark::State& state) {
    const BenchFile& f = File();
    double baseline = 0;
    double open = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(f.Baseline());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(OpenRun(f.path));
        auto t2 = Clock::now();
        baseline += std::chrono::duration<double, std::milli>(t1 - t0).count();
        open += std::chrono::duration<double, std::milli>(t2 - t1).count();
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

// Peak resident size in bytes of a fresh process doing one run of `what`.
long PeakOf(const char* self, const char* what, const std::string& path) {
    const char* argv[] = {self, "--peak", what, path.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    struct rusage ru {};
    if (::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ru.ru_maxrss * 1024L;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        if (std::strcmp(argv[2], "open") == 0)
            OpenRun(argv[3]);
        else
            BaselineRun(argv[3]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const BenchFile& f = File();
    const long open = PeakOf("/proc/self/exe", "open", f.path.string());
    const long base = PeakOf("/proc/self/exe", "baseline", f.path.string());
    const double mb = 1e6;
    std::printf("file: %.1f MB, %d items\n", static_cast<double>(f.size) / mb, kItems);
    std::printf("peak resident size, open:     %.1f MB (file + %.1f MB)\n", open / mb,
                static_cast<double>(open - f.size) / mb);
    std::printf("peak resident size, baseline: %.1f MB (file + %.1f MB)\n", base / mb,
                static_cast<double>(base - f.size) / mb);
    return 0;
}
