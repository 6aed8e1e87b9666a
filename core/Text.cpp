#include "core/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/Errors.h"
#include "core/StagedFile.h"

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

namespace {

[[noreturn]] void FailOn(const char* what, const std::filesystem::path& path, int err) {
    throw FileError(std::string(what) + " " + PathToUtf8(path) + ": " + std::strerror(err));
}

// The file a write to path ends in, which need not exist: path with its symbolic links
// followed. `found` tells whether it exists, and `status` is then its status.
struct TFinalTarget {
    std::filesystem::path path;
    bool found = false;
    struct stat status {};
};

TFinalTarget FinalTarget(const std::filesystem::path& path) {
    TFinalTarget target{path};
    for (int depth = 0;; ++depth) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            // Nothing there yet, or a link to nowhere: the write makes the file.
            if (errno != ENOENT)
                FailOn("Cannot write file", path, errno);
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.found = true;
            return target;
        }
        if (depth == 40)
            FailOn("Cannot write file", path, ELOOP);
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(target.path, ec);
        if (ec)
            FailOn("Cannot write file", path, ec.value());
        target.path = next.is_absolute() ? next : target.path.parent_path() / next;
    }
}

// A short name, so that a target name of up to the system's limit leaves room for it.
std::string TemporaryLeaf() {
    static std::atomic<unsigned> counter{0};
    return ".gw" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace

namespace detail {

// The temporary file the bytes go to. An unnamed one vanishes with the process; a named one
// is removed unless it has been renamed over the target. Outside the unnamed namespace, as
// TStagedFile holds one.
class TTemporaryFile {
  public:
    // The names are kept as plain strings: a file is made for each small picture of an export,
    // and a path's copy allocates for each of its parts.
    TTemporaryFile(const std::filesystem::path& target, bool unnamed) : target_(target.native()) {
        const size_t slash = target_.rfind('/');
        dir_ = slash == std::string::npos ? std::string(".")
               : slash == 0               ? std::string("/")
                                          : target_.substr(0, slash);
        // An unnamed file is linked in through /proc; without it the named way is taken.
        static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
        if (unnamed && procMounted) {
            fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                return;
            // Kernels and file systems without unnamed files say so in one of these ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                FailOn("Cannot create a file beside", target_, errno);
        }
        for (int attempt = 0; fd_ < 0; ++attempt) {
            const std::string name = dir_ + "/" + TemporaryLeaf();
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                name_ = name;
            else if (errno != EEXIST || attempt == 1000)
                FailOn("Cannot create a file beside", target_, errno);
        }
    }
    ~TTemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    int Fd() const { return fd_; }

    // Gives the file the target's name. An unnamed file that takes a new name is linked in
    // under it directly; otherwise it gets a short name first and is renamed over the target.
    void Install(bool replacing) {
        if (name_.empty()) {
            if (!replacing) {
                const int err = LinkTo(target_);
                if (err == 0) {
                    Close();
                    return;
                }
                // Made by another program meanwhile: replaced like any existing file.
                if (err != EEXIST)
                    FailOn("Cannot create file", target_, err);
            }
            for (int attempt = 0; name_.empty(); ++attempt) {
                const std::string name = dir_ + "/" + TemporaryLeaf();
                const int err = LinkTo(name);
                if (err == 0)
                    name_ = name;
                else if (err != EEXIST || attempt == 1000)
                    FailOn("Cannot create a file beside", target_, err);
            }
        }
        Close();
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            FailOn("Cannot replace file", target_, errno);
        name_.clear();
    }

  private:
    int LinkTo(const std::string& name) const {
        // Linking the descriptor itself skips the walk through /proc, but needs a capability
        // that most users lack; they are refused as if the file did not exist, and the first
        // refusal that /proc then gets past turns that way off for the process.
        static std::atomic<bool> byDescriptor{true};
        int refused = 0;
        if (byDescriptor.load(std::memory_order_relaxed)) {
            if (::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
                return 0;
            refused = errno;
            if (refused != ENOENT && refused != EPERM)
                return refused;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        if (refused != 0)
            byDescriptor.store(false, std::memory_order_relaxed);
        return 0;
    }

    void Close() {
        const int fd = fd_;
        fd_ = -1;
        // Some file systems report a failed write only here.
        if (::close(fd) != 0)
            FailOn("Cannot write file", target_, errno);
    }

    std::string target_;
    std::string dir_;
    int fd_ = -1;
    std::string name_;
};

}  // namespace detail

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         TFileSync sync) {
    detail::WriteFileAtomically(path, bytes, sync, true);
}

struct TStagedFile::TImpl {
    std::optional<detail::TTemporaryFile> tmp;
    bool replacing = false;
};

TStagedFile::TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                         TTargetName name)
    : TStagedFile(path, bytes, sync, true, name) {}

TStagedFile::TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                         bool unnamed)
    : TStagedFile(path, bytes, sync, unnamed, TTargetName::Unknown) {}

TStagedFile::TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                         bool unnamed, TTargetName name)
    : impl_(std::make_unique<TImpl>()) {
    const TFinalTarget final = name == TTargetName::New ? TFinalTarget{path} : FinalTarget(path);
    const std::filesystem::path& target = final.path;
    const struct stat& old = final.status;
    const bool replacing = final.found;
    if (replacing) {
        if (!S_ISREG(old.st_mode))
            throw FileError("Cannot write file " + PathToUtf8(path) + ": it is " +
                            FileKind(old.st_mode) + ", not a regular file");
        // Mode bits first: they make a file read-only even for the administrator.
        if ((old.st_mode & 0222) == 0)
            throw FileError("Cannot write file " + PathToUtf8(path) + ": it is read-only");
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            FailOn("Cannot write file", path, errno);
    }
    impl_->tmp.emplace(target, unnamed);
    impl_->replacing = replacing;
    detail::TTemporaryFile& tmp = *impl_->tmp;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(tmp.Fd(), bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            FailOn("Cannot write file", path, errno);
        }
        done += static_cast<size_t>(w);
    }
    if (replacing) {
        // Where this user may not give the file away, the group may still stay; failing that
        // the new file belongs to this user, with the old permission bits all the same.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(tmp.Fd(), old.st_uid, old.st_gid) != 0 &&
            ::fchown(tmp.Fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        }
        if (::fchmod(tmp.Fd(), old.st_mode & 07777) != 0)
            FailOn("Cannot write file", path, errno);
        // The old content goes only when the new one is on disk.
        if (sync == TFileSync::Replaced && ::fsync(tmp.Fd()) != 0)
            FailOn("Cannot write file", path, errno);
    }
}

TStagedFile::~TStagedFile() = default;
TStagedFile::TStagedFile(TStagedFile&&) noexcept = default;
TStagedFile& TStagedFile::operator=(TStagedFile&&) noexcept = default;

void TStagedFile::Install() {
    if (!impl_ || !impl_->tmp)
        throw FileError("Cannot write file: it has been written already");
    // Installed or not, the temporary file is done with.
    struct TDrop {
        std::optional<detail::TTemporaryFile>& tmp;
        ~TDrop() { tmp.reset(); }
    } drop{impl_->tmp};
    impl_->tmp->Install(impl_->replacing);
}

void detail::WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                 TFileSync sync, bool unnamed) {
    TStagedFile(path, bytes, sync, unnamed).Install();
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace gw
