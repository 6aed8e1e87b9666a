#pragma once
// A file written whole under a temporary name and given its real name later.
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/Text.h"

namespace gw {

// The first half of WriteFileAtomically on its own: the bytes are written to a temporary
// file beside the target at construction (throws FileError); Install gives it the target's
// name (throws FileError). Destroyed without Install, nothing of it stays. Many can be
// prepared at once, on any thread, and installed later in the order the names should appear.
//
// What the caller knows of the target's name: nothing, or that it named nothing a moment ago
// (a folder's listing shows it), so that the file is made without a look at the name first.
// Should something have taken the name since, it is replaced like any file there, though
// without the checks that an existing file gets: links are not followed, modes not kept.
enum class TTargetName { Unknown, New };

class TStagedFile {
  public:
    TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                TTargetName name = TTargetName::Unknown);
    // unnamed false: always the short-named temporary file.
    TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                bool unnamed);
    ~TStagedFile();
    TStagedFile(TStagedFile&&) noexcept;
    TStagedFile& operator=(TStagedFile&&) noexcept;
    void Install();

    struct TImpl;

  private:
    TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                bool unnamed, TTargetName name);
    std::unique_ptr<TImpl> impl_;
};

}  // namespace gw
