#include "tests/support/TestSupport.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gw::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gildwerk-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path ResourceDir() {
    return std::filesystem::path(GILDWERK_SOURCE_DIR) / "resources";
}

}  // namespace gw::test
