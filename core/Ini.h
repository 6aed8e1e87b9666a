#pragma once
// A small INI reader: section and key names compare without regard to case.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

class TIniFile {
  public:
    // Reads the file; a missing or unreadable file gives an empty INI. Lines longer than
    // kMaxLine and everything that is neither a section header nor a key=value line are skipped.
    static TIniFile Load(const std::filesystem::path& path);
    static TIniFile Parse(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const {
        auto v = Find(section, key);
        return v ? *v : defaultValue;
    }

    static constexpr size_t kMaxLine = 64 * 1024;

  private:
    void AddLine(std::string_view line, std::string& section);
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace gw
