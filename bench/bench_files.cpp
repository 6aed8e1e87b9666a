// The files and the baselines of the whole-process benchmarks (bench/whole_process.sh):
//
//   bench_files sprites ITEMS FILE [SHRINK]  a sprite container (SpriteContainer) of ITEMS
//                                         items, its sprites 2^SHRINK times smaller
//   bench_files large ITEMS BYTES FILE    a container of about BYTES bytes (LargeContainer)
//   bench_files dump DIR RAW              the pixels of every PNG below DIR into one raw file
//   bench_files libpng RAW DIR            writes the pictures of RAW to DIR/0.png, 1.png, ...
//                                         with libpng at its defaults, one file at a time
//   bench_files scan FILE                 maps FILE and counts "ENTRY" with memchr
//   bench_files pack DIR PACK             every file below DIR, its path and bytes, into PACK
//   bench_files unpack PACK DIR THREADS [plain]
//                                         makes the files of PACK again below DIR, each as the
//                                         export makes a new file (an unnamed file, written
//                                         and linked in), on THREADS threads; with plain, each
//                                         opened under its name and written, as the libpng
//                                         baseline makes its files (not atomic)
//   bench_files cpu THREADS               the same integer work on each of THREADS threads at
//                                         once; prints the seconds it took
//
// The baselines are what the export and the item list are measured against: the same pixels
// written by a plain libpng encode into as many files, and the least any reader of the file's
// item tags must do. Unpacking an export's own files is the least any export of the same
// pictures must do: make as many files of the same bytes; made plainly, they show what writing
// each file atomically costs. The cpu work shows how much the machine's cores give at the time:
// on a virtual machine two of them may share one core, and its load can change the speed of one.
#include <fcntl.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/StagedFile.h"
#include "graphics/RgbaImage.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"

namespace {

using namespace gw;
namespace fs = std::filesystem;

int Usage() {
    std::fputs(
        "usage: bench_files sprites ITEMS FILE [SHRINK] | large ITEMS BYTES FILE | dump DIR RAW |\n"
        "       pack DIR PACK | unpack PACK DIR THREADS [plain] | cpu THREADS |\n"
        "       libpng RAW DIR | scan FILE\n",
        stderr);
    return 2;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int Dump(const fs::path& dir, const fs::path& raw) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".png")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::ofstream out(raw, std::ios::binary);
    int64_t pixels = 0;
    for (const auto& f : files) {
        auto img = test::ReadPngLibpng(Slurp(f));
        if (!img) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 1;
        }
        const int32_t wh[2] = {img->width, img->height};
        out.write(reinterpret_cast<const char*>(wh), sizeof wh);
        out.write(reinterpret_cast<const char*>(img->pixels.data()),
                  static_cast<std::streamsize>(img->pixels.size() * sizeof(TRgba)));
        pixels += static_cast<int64_t>(img->pixels.size());
    }
    std::printf("%zu pictures, %lld pixels\n", files.size(), static_cast<long long>(pixels));
    return out ? 0 : 1;
}

// A plain libpng write of one picture, nothing set but the header. Only C objects live in this
// frame, so libpng's longjmp is safe here.
bool PlainLibpngWrite(const char* path, int width, int height, png_bytep* rows) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

int Libpng(const fs::path& raw, const fs::path& dir) {
    const std::string bytes = Slurp(raw);
    fs::create_directories(dir);
    size_t at = 0;
    int n = 0;
    std::vector<png_bytep> rows;
    while (at + 8 <= bytes.size()) {
        int32_t wh[2];
        std::memcpy(wh, bytes.data() + at, sizeof wh);
        at += sizeof wh;
        const size_t size = static_cast<size_t>(wh[0]) * static_cast<size_t>(wh[1]) * 4;
        if (wh[0] <= 0 || wh[1] <= 0 || at + size > bytes.size())
            return 1;
        rows.resize(static_cast<size_t>(wh[1]));
        for (int y = 0; y < wh[1]; ++y)
            rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(
                const_cast<char*>(bytes.data() + at + static_cast<size_t>(y) * wh[0] * 4));
        const std::string name = (dir / (std::to_string(n++) + ".png")).string();
        // The export replaces each file through a temporary name; so does the baseline.
        const std::string temp = name + ".tmp";
        if (!PlainLibpngWrite(temp.c_str(), wh[0], wh[1], rows.data()) ||
            std::rename(temp.c_str(), name.c_str()) != 0)
            return 1;
        at += size;
    }
    return 0;
}

// PACK: per file below DIR, in name order, its path relative to DIR and its bytes, each behind
// its length (eight bytes, the machine's order).
int Pack(const fs::path& dir, const fs::path& pack) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::ofstream out(pack, std::ios::binary);
    auto put = [&](const std::string& s) {
        const uint64_t n = s.size();
        out.write(reinterpret_cast<const char*>(&n), sizeof n);
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
    };
    for (const auto& f : files) {
        put(fs::relative(f, dir).string());
        put(Slurp(f));
    }
    std::printf("%zu files\n", files.size());
    return out ? 0 : 1;
}

// One file made as the export makes a new one, by the export's own staged file: an unnamed file
// in its folder, written whole and linked in under its name. Plain: the file opened under its
// name and written, as fopen(name, "wb") opens it.
bool MakeFile(const std::string& name, const char* bytes, size_t n, bool plain) {
    if (!plain) {
        try {
            gw::TStagedFile(name, std::string_view(bytes, n), gw::TFileSync::None,
                            gw::TTargetName::New)
                .Install();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < n;) {
        const ssize_t w = ::write(fd, bytes + done, n - done);
        ok = w > 0;
        done += ok ? static_cast<size_t>(w) : 0;
    }
    return ::close(fd) == 0 && ok;
}

int Unpack(const fs::path& pack, const fs::path& dir, int threads, bool plain) {
    const std::string bytes = Slurp(pack);
    struct Entry {
        std::string folder, name;
        const char* data;
        size_t size;
    };
    std::vector<Entry> entries;
    size_t at = 0;
    auto take = [&](std::string_view& s) {
        uint64_t n = 0;
        if (at + sizeof n > bytes.size())
            return false;
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        if (n > bytes.size() - at)
            return false;
        s = std::string_view(bytes).substr(at, n);
        at += n;
        return true;
    };
    std::string_view path, data;
    while (at < bytes.size()) {
        if (!take(path) || !take(data))
            return 1;
        const fs::path target = dir / fs::path(path);
        entries.push_back(
            {target.parent_path().string(), target.string(), data.data(), data.size()});
    }
    // The export makes its folders before the files too.
    for (size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].folder != entries[i - 1].folder)
            fs::create_directories(entries[i].folder);
    const size_t n = static_cast<size_t>(std::max(threads, 1));
    std::vector<std::thread> workers;
    std::vector<char> failed(n, 0);
    for (size_t t = 0; t < n; ++t)
        workers.emplace_back([&, t] {
            for (size_t i = t; i < entries.size(); i += n)
                if (!MakeFile(entries[i].name, entries[i].data, entries[i].size, plain))
                    failed[t] = 1;
        });
    for (std::thread& w : workers)
        w.join();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) {
        std::fprintf(stderr, "cannot make every file below %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

// Eight independent chains of multiplications per thread, their values loaded and stored each
// round: work bound by the core's throughput, which two threads sharing one core split.
int Cpu(int threads) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint64_t> sinks(static_cast<size_t>(std::max(threads, 1)));
    std::vector<std::thread> workers;
    for (size_t t = 0; t < sinks.size(); ++t)
        workers.emplace_back([&sinks, t] {
            uint64_t x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            for (int i = 0; i < 100'000'000; ++i) {
                for (uint64_t k = 0; k < 8; ++k) {
                    x[k] = x[k] * 6364136223846793005u + k;
                    x[k] ^= x[k] >> 13;
                }
                // Through memory each round, as most of a parser's values go.
                asm volatile("" : : "r"(x) : "memory");
            }
            sinks[t] = x[0] ^ x[7];
        });
    for (std::thread& w : workers)
        w.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    return sinks[0] == 42 ? 1 : 0;  // keeps the work
}

int Scan(const char* path) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return 1;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 1;
    const auto size = static_cast<size_t>(st.st_size);
    const void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    if (size && map == MAP_FAILED)
        return 1;
    const char* p = static_cast<const char*>(map);
    const char* end = p + size;
    int64_t count = 0;
    while (p + 5 <= end) {
        const void* hit = std::memchr(p, 'E', static_cast<size_t>(end - p - 4));
        if (!hit)
            break;
        p = static_cast<const char*>(hit);
        if (std::memcmp(p, "ENTRY", 5) == 0)
            ++count;
        ++p;
    }
    std::printf("%lld\n", static_cast<long long>(count));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return Usage();
    const std::string cmd = argv[1];
    try {
        if (cmd == "sprites" && (argc == 4 || argc == 5)) {
            test::SpriteContainer(std::atoi(argv[2]), 1, argc == 5 ? std::atoi(argv[4]) : 0)
                .WriteTo(argv[3]);
            return 0;
        }
        if (cmd == "large" && argc == 5) {
            test::LargeContainer(std::atoi(argv[2]), std::atoll(argv[3])).WriteTo(argv[4]);
            return 0;
        }
        if (cmd == "dump" && argc == 4)
            return Dump(argv[2], argv[3]);
        if (cmd == "libpng" && argc == 4)
            return Libpng(argv[2], argv[3]);
        if (cmd == "scan" && argc == 3)
            return Scan(argv[2]);
        if (cmd == "cpu" && argc == 3)
            return Cpu(std::atoi(argv[2]));
        if (cmd == "pack" && argc == 4)
            return Pack(argv[2], argv[3]);
        if (cmd == "unpack" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "plain")))
            return Unpack(argv[2], argv[3], std::atoi(argv[4]), argc == 6);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return Usage();
}
