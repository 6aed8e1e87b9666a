#pragma once
// Writing a BGruppen.dat in the game's own layout from the working data or the original
// values.
#include <filesystem>
#include <string>

namespace gw {

struct TBGruppenContext;

// Assembles the file text in outputImage (writePos ends behind it) from the data that
// originalsMode selects and returns it. What it writes reads back as the same data: entries
// keep their places, and a name that would not read back as it stands, or an index that names
// nothing, is left out (a list entry then keeps its place without it), each with a line in
// BGruppenMemo.
std::string BuildBGruppenText(const TBGruppenContext& bg);

// BuildBGruppenText, then the file is written whole, replacing one of the same name.
void WriteBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName);

// The two save buttons: originalsMode := tag (0 "Einstellungen als neue BGruppen.dat Datei
// speichern", 1 "BGruppen.dat mit Originaleinstellungen erzeugen"), then the file is written.
// The grids are not refreshed.
void SaveBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName, int tag);

}  // namespace gw
