#pragma once
// Writing a BGruppen.dat in the game's own layout from the working data or the original
// values.
#include <filesystem>
#include <string>

namespace gw {

struct TBGruppenContext;

// Assembles the file text in outputImage (writePos ends behind it) from the data that
// originalsMode selects and returns it. Entries whose indexes name nothing are left out, each
// with a line in BGruppenMemo, so that the text always reads back.
std::string BuildBGruppenText(const TBGruppenContext& bg);

// BuildBGruppenText, then the file is written whole, replacing one of the same name.
void WriteBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName);

// The two save buttons: originalsMode := tag (0 "Einstellungen als neue BGruppen.dat Datei
// speichern", 1 "BGruppen.dat mit Originaleinstellungen erzeugen"), then the file is written.
// The grids are not refreshed.
void SaveBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName, int tag);

}  // namespace gw
