#pragma once
// The text resources read at start-up: captions and messages by line number, the chunk names
// and the type vocabularies.
#include <string>

#include "core/Text.h"

namespace gw {

struct TTextLists {
    TextList MainStrings;
    TextList GridStrings;
    TextList IdentifierList;
    TextList ProdTypeList;
    TextList ForschTypeList;
    TextList InframinList;
    TextList RohstoffList;
    TextList WareList;
    TextList BmpEncodingList;

    // MainStrings line n, or a RangeError.
    const std::string& Main(int n) const { return ListLine(MainStrings, n, "AMainStrings.txt"); }
};

}  // namespace gw
