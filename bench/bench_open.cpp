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
    return ws.itemList.size();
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

// Runs `what` once in a fresh process, which prints its own peak resident size.
void SpawnPeak(const char* what, const std::string& path) {
    const char* self = "/proc/self/exe";
    const char* argv[] = {self, "--peak", what, path.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return;
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) {
        const bool open = std::strcmp(argv[2], "open") == 0;
        if (open)
            OpenRun(*FreshWorkspace(), argv[3]);
        else
            BaselineRun(argv[3]);
        const double size = static_cast<double>(std::filesystem::file_size(argv[3]));
        const double peak = static_cast<double>(PeakResident());
        std::printf("peak resident size, %-8s: %6.1f MB = file + %5.1f MB\n", argv[2], peak / 1e6,
                    (peak - size) / 1e6);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const BenchFile& f = File();
    std::printf("file: %.1f MB, %d items\n", static_cast<double>(f.size) / 1e6, kItems);
    std::fflush(stdout);
    SpawnPeak("open", f.path.string());
    SpawnPeak("baseline", f.path.string());
    return 0;
}
