#pragma once
// Reading a BGruppen.dat from sideImage into the working data set. The reader does not parse
// lines: it finds section words and keys by forward searches inside windows of the file and
// takes the n-th entry of a section into slot n.
#include <cstdint>
#include <filesystem>
#include <string>

namespace gw {

struct TBGruppenContext;

// The value behind the key at pos in sideImage: the key (bytes above 32) and the following
// blanks and line breaks are skipped, then bytes above 31 (to the end of the line) or, with
// stopAtBlank, above 32 are collected. Reading ends at the end of the loaded file.
std::string ReadValue(const TBGruppenContext& bg, int32_t pos, bool stopAtBlank);
// The same skip, then everything up to, not including, the next ",".
std::string ReadValueToComma(const TBGruppenContext& bg, int32_t pos);

// Parses sideImage (loadedSize bytes) into the working data and fills the grids with mode 0.
// Notes about entries the data set cannot hold go to BGruppenMemo. A value that does not
// convert throws ConversionError; what was read before stays.
void ReadBGruppenFile(const TBGruppenContext& bg);

enum class TBGruppenLoad { Read, Missing, NotBGruppen };

// The read command for a chosen file: loads it into sideImage; a file without "[BGRUPPE]"
// shows MainStrings line 495 and changes nothing else; otherwise originalsMode := 0 and the
// file is read.
TBGruppenLoad LoadBGruppenFile(const TBGruppenContext& bg, const std::filesystem::path& fileName);

}  // namespace gw
