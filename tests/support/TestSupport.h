#pragma once
// Small helpers shared by the tests.
#include <filesystem>
#include <string>
#include <string_view>

namespace gw::test {

// A fresh temporary directory, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// The folder of the shipped text resource files in the source tree.
std::filesystem::path ResourceDir();

}  // namespace gw::test
