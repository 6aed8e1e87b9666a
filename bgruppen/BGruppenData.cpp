#include "bgruppen/BGruppenData.h"

#include "bgruppen/BGruppenContext.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/TextLists.h"

namespace gw {

TBGruppenNameTables::TBGruppenNameTables() {
    for (size_t i = 0; i < BuiltinBedarfsgutNames.size(); ++i)
        BedarfsgutNames[i] = BuiltinBedarfsgutNames[i];
    for (size_t i = 0; i < BuiltinInfrastrukturNames.size(); ++i)
        InfrastrukturNames[i] = BuiltinInfrastrukturNames[i];
    for (size_t i = 0; i < BuiltinStufenNames.size(); ++i)
        StufenNames[i] = BuiltinStufenNames[i];
}

int LastNameIndex(int kind) {
    switch (kind) {
        case kBedarfsgutKind:
            return kBedarfsgutSlots - 1;
        case kInfrastrukturKind:
            return kInfrastrukturSlots - 1;
        case kStufenKind:
            return kStufenSlots - 1;
        default:
            throw RangeError("Name table kind " + std::to_string(kind) + " out of range");
    }
}

namespace {

std::string* Slots(TBGruppenNameTables& names, int kind) {
    switch (kind) {
        case kBedarfsgutKind:
            return names.BedarfsgutNames.data();
        case kInfrastrukturKind:
            return names.InfrastrukturNames.data();
        case kStufenKind:
            return names.StufenNames.data();
        default:
            throw RangeError("Name table kind " + std::to_string(kind) + " out of range");
    }
}

bool HoldsAt(std::string_view slot, std::string_view name, size_t offset) {
    return slot.size() >= offset + name.size() && slot.compare(offset, name.size(), name) == 0;
}

}  // namespace

bool IsReadableName(std::string_view name, size_t maxLength) {
    // Every word the reader searches for that is not a key ending in ":".
    static constexpr std::string_view kSearchWords[] = {
        "Erze",      "Rohstoffe", "Baumaterial", "Bedarfsg", "Waffen", "Infrastruktur",
        "[BGRUPPE]", "BAUSTUFEN", "Wissen",      "Nahrung",  "Force"};
    if (IsFreeNameSlot(name) || name.size() > maxLength || name.front() == ';')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) <= 32 || c == ':')
            return false;
    for (std::string_view word : kSearchWords)
        if (name.find(word) != std::string_view::npos)
            return false;
    return true;
}

int32_t LookupName(TBGruppenNameTables& names, std::string_view name, int kind) {
    const int last = LastNameIndex(kind);
    std::string* slots = Slots(names, kind);
    const size_t maxLength = kind == kStufenKind ? kStufenNameLength : kNameLength;
    name = name.substr(0, maxLength);
    // A name matches its own slot before a longer one that begins with it: a good registered
    // as TABAK is not TABAKWAREN.
    if (!IsFreeNameSlot(name))
        for (int k = 0; k <= last; ++k)
            if (slots[k] == name)
                return k;
    for (int k = 0; k <= last; ++k) {
        std::string& slot = slots[k];
        if (IsFreeNameSlot(slot)) {
            slot = std::string(name);
            return k;
        }
        // An empty name occurs nowhere: a text search reports no position for it.
        if (!name.empty() && (HoldsAt(slot, name, 0) || HoldsAt(slot, name, 1)))
            return k;
    }
    return last + 1;
}

int32_t LookupName(const TBGruppenContext& bg, std::string_view name, int kind) {
    return LookupName(bg.bgruppen.names, name, kind);
}

const std::string* NameAt(const TBGruppenNameTables& names, int kind, int32_t index) {
    if (index < 0 || index > LastNameIndex(kind))
        return nullptr;
    const auto i = static_cast<size_t>(index);
    switch (kind) {
        case kBedarfsgutKind:
            return &names.BedarfsgutNames[i];
        case kInfrastrukturKind:
            return &names.InfrastrukturNames[i];
        default:
            return &names.StufenNames[i];
    }
}

}  // namespace gw
