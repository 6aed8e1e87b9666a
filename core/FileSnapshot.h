#pragma once
// A file mapped into memory as a private snapshot: what others later do to the file never shows
// in it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

struct TFileSnapshot {
    uint8_t* data = nullptr;  // nullptr: the file could not be mapped this way
    size_t length = 0;        // mapped bytes: the file, then zero bytes up to a page boundary
    int slot = -1;
};

// Maps the regular file open read-only as fd, fileSize bytes long, copy-on-write with at least
// minLength bytes. The file is held under a read lease: before another program may open it for
// writing or truncate it, the mapping is replaced by a copy of its bytes in ordinary memory, so
// the bytes never change and a shortened file never faults. Where no lease can be had (another
// file system, the file open for writing elsewhere, not the file's owner), or the size is not
// fileSize any more, nothing is mapped and the caller reads the file.
// Call it, and UnmapFileSnapshot, on the thread that uses the snapshot.
TFileSnapshot MapFileSnapshot(int fd, size_t fileSize, size_t minLength);
void UnmapFileSnapshot(uint8_t* data, size_t length, int slot) noexcept;

// A page of a snapshot whose storage failed or went away reads as zero bytes instead of ending
// the program. Throws a FileError once after that has happened: the action boundaries call it.
void CheckSnapshotsReadable();
// The message for an action that ended with an error: when a snapshot's storage failed during
// the action, that failure (reported once, as above), since the error most likely came from the
// zero bytes read in place of the file's; otherwise the error's own text.
std::string ActionErrorText(std::string_view errorText);

namespace detail {
// MapFileSnapshot without the lease: a file changed under it shows, or fails to read.
// For tests of the failure above.
TFileSnapshot MapFileUnleased(int fd, size_t fileSize, size_t minLength);
}  // namespace detail

}  // namespace gw
