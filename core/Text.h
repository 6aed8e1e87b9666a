#pragma once
// Text helpers: encoding conversion, text lists, resource line access; opening input files and
// replacing output files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

using TextList = std::vector<std::string>;

// Valid UTF-8 stays as it is; anything else is taken as Windows-1252.
std::string ConvertToUtf8(std::string_view line);
void ConvertListToUtf8(TextList& list);
bool IsValidUtf8(std::string_view text);

// An input file open for reading; closed when the object goes.
class TInputFile {
  public:
    TInputFile(int fd, int64_t size) : fd_(fd), size_(size) {}
    ~TInputFile();
    TInputFile(TInputFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    TInputFile& operator=(TInputFile&& other) noexcept;
    int Fd() const { return fd_; }
    int64_t Size() const { return size_; }
    // Gives up the descriptor without closing it.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
    int64_t size_;
};

// Opens a file for reading. Only a regular file is opened: a FIFO, a device, a socket or a
// directory is refused with a FileError that says what it is, before anything can block.
// The file's mode is never touched (reading needs no write permission). A file that does not
// exist gives nullopt; any other failure is a FileError with the system's text.
std::optional<TInputFile> OpenInputFile(const std::filesystem::path& path);
// Reads size bytes from the start of an open input file into dst. Throws FileError, also when
// the file turns out shorter.
void ReadInputBytes(const TInputFile& file, const std::filesystem::path& path, void* dst,
                    size_t size);
// The whole of a regular file (missing: FileError as well).
std::string ReadInputFile(const std::filesystem::path& path);

// Reads a text file line by line (CR LF, LF or CR ends a line). Throws FileError.
TextList LoadTextList(const std::filesystem::path& path);
TextList SplitLines(std::string_view text);

// Line n of a text list, or a RangeError that names the list.
const std::string& ListLine(const TextList& list, int n, std::string_view listName);

// Writes bytes as the whole new content of path, as a careful editor saves: a reader sees the
// old file or the new one, never a part, and a run killed on the way leaves nothing behind.
// - The bytes go to an unnamed temporary file in the target's folder, linked in under a short
//   name and renamed over the target at the end (where the file system has no unnamed files,
//   a short-named temporary file, removed on failure).
// - A symbolic link is followed to the file it names, which is replaced; the link stays.
// - A file that may not be written (no write permission bit, or no access) is refused, with
//   the reason. So is anything but a regular file.
// - A replaced file keeps its permission bits (and owner and group where this user may set
//   them); a new file gets the mode the umask leaves of 0666.
// - With TFileSync::Replaced a replaced file's new content is on disk before it takes the
//   name, so that after a crash the old or the new file is there whole. A new file is never
//   forced to disk (a crash costs no older version), nor is a replaced one with
//   TFileSync::None, for outputs written by the thousand that the next run writes again.
// - The name is replaced, not the file in place: further hard links to the old file keep the
//   old content (as with any save by replacing; writing in place would give up the above).
// Throws FileError.
enum class TFileSync { Replaced, None };
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         TFileSync sync = TFileSync::Replaced);

namespace detail {
// unnamed false: always the short-named temporary file. For tests of that way.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                         bool unnamed);
}  // namespace detail

std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view text);

}  // namespace gw
