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
class TStagedFile {
  public:
    TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync);
    // unnamed false: always the short-named temporary file.
    TStagedFile(const std::filesystem::path& path, std::string_view bytes, TFileSync sync,
                bool unnamed);
    ~TStagedFile();
    TStagedFile(TStagedFile&&) noexcept;
    TStagedFile& operator=(TStagedFile&&) noexcept;
    void Install();

    struct TImpl;

  private:
    std::unique_ptr<TImpl> impl_;
};

}  // namespace gw
