#include "core/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/Errors.h"

namespace gw {

namespace {

// Windows-1252 code points of 0x80 .. 0x9F; the five unassigned bytes map to C1 controls,
// as Windows itself maps them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string ConvertToUtf8(std::string_view line) {
    if (IsValidUtf8(line))
        return std::string(line);
    std::string out;
    out.reserve(line.size() * 2);
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

void ConvertListToUtf8(TextList& list) {
    for (auto& line : list)
        line = ConvertToUtf8(line);
}

TextList SplitLines(std::string_view text) {
    TextList lines;
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < n && text[start] == '\n')
            ++start;
    }
    return lines;
}

namespace {

const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

}  // namespace

TInputFile::~TInputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

TInputFile& TInputFile::operator=(TInputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.Release();
        size_ = other.size_;
    }
    return *this;
}

std::optional<TInputFile> OpenInputFile(const std::filesystem::path& path) {
    const std::string name = PathToUtf8(path);
    // Without O_NONBLOCK opening a FIFO waits for a writer; the type is checked before any read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EWOULDBLOCK) {
        // A regular file under another program's write lease: waiting for the lease to be
        // given up takes at most the system's lease-break time.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    auto notRegular = [&](mode_t mode) {
        return FileError("Cannot read file " + name + ": it is " + FileKind(mode) +
                         ", not a regular file");
    };
    struct stat st {};
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return std::nullopt;
        // A socket, or a device without a driver, cannot be opened at all.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw notRegular(st.st_mode);
        throw FileError("Cannot open file " + name + ": " + std::strerror(err));
    }
    TInputFile file(fd, 0);
    if (::fstat(fd, &st) != 0)
        throw FileError("Cannot read file " + name + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw notRegular(st.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError("Cannot read file " + name + ": " + std::strerror(errno));
    return TInputFile(file.Release(), st.st_size);
}

void ReadInputBytes(const TInputFile& file, const std::filesystem::path& path, void* dst,
                    size_t size) {
    auto* out = static_cast<char*>(dst);
    size_t done = 0;
    while (done < size) {
        const ssize_t r = ::pread(file.Fd(), out + done, size - done, static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError("Cannot read file " + PathToUtf8(path) + ": " + std::strerror(errno));
        }
        if (r == 0)
            throw FileError("File shrank while reading: " + PathToUtf8(path));
        done += static_cast<size_t>(r);
    }
}

std::string ReadInputFile(const std::filesystem::path& path) {
    const std::optional<TInputFile> file = OpenInputFile(path);
    if (!file)
        throw FileError("Cannot read file " + PathToUtf8(path) + ": " + std::strerror(ENOENT));
    std::string bytes(static_cast<size_t>(file->Size()), '\0');
    ReadInputBytes(*file, path, bytes.data(), bytes.size());
    return bytes;
}

TextList LoadTextList(const std::filesystem::path& path) {
    return SplitLines(ReadInputFile(path));
}

const std::string& ListLine(const TextList& list, int n, std::string_view listName) {
    if (n < 0 || static_cast<size_t>(n) >= list.size())
        throw RangeError("List index (" + std::to_string(n) + ") out of bounds in " +
                         std::string(listName) + " (" + std::to_string(list.size()) + " lines)");
    return list[static_cast<size_t>(n)];
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    namespace fs = std::filesystem;
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A name unique to this process and call; O_EXCL guards against anything else there.
    static std::atomic<unsigned> counter{0};
    std::string tmpLeaf = ".";
    tmpLeaf += path.filename().string();
    tmpLeaf += ".tmp";
    tmpLeaf += std::to_string(::getpid());
    tmpLeaf += '-';
    tmpLeaf += std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    const fs::path tmp = dir / tmpLeaf;
    const std::string tmpName = tmp.string();
    const int fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError("Cannot create file " + PathToUtf8(path) + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmpName.c_str());
            throw FileError("Cannot write file " + PathToUtf8(path) + ": " + std::strerror(err));
        }
        done += static_cast<size_t>(w);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        throw FileError("Cannot write file " + PathToUtf8(path) + ": " + std::strerror(err));
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        ::unlink(tmpName.c_str());
        throw FileError("Cannot replace file " + PathToUtf8(path) + ": " + ec.message());
    }
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace gw
