/*
 * Fills named captions, memos and list boxes from an item record, paints the item's mask pictures
 * and handles the choice of a grid row. EffectsGridMouseUp drives it: it makes the row's item
 * current, builds new details, repaints the boxes and then renders the blocks. The Show functions
 * each write one page through a TFiller, into a view that has just been cleared. FreshItemDetails
 * creates the names they write to, and an unknown name throws. PalIDPanel is the one caption that
 * clearing leaves alone, so it carries over from item to item.
 */
#include "session/ItemDetails.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/ChunkKinds.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "core/TextLists.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "session/Workspace.h"

namespace gw {

namespace {

// Name("StrucPanel", 7) gives StrucPanel7; the pages compute panel numbers instead of listing the
// names.
std::string Name(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

// The suffix of controls that exist once per graphics group, indexed by the group: index 1 makes
// BSHMemoS.
constexpr char kGroupLetter[3] = {'N', 'S', 'E'};

// The panels ClearItemDetails empties, beside the numbered runs below.
constexpr std::string_view kTextPanels[] = {
    "ObjectAdrPanel29a", "ObjectAdrPanel29b", "ObjectAdrPanel36a",  "ObjectAdrPanel36b",
    "ObjectAdrPanel43a", "ObjectAdrPanel43b", "ObjectSizePanel",    "ObjectRGFXPanel",
    "ObjectSGFXPanel",   "ObjectEGFXPanel",   "ObjecteTitlePanel",  "ObjectBausamplePanel",
    "ObjectTitlePanel",  "ObjectsTitlePanel", "ObjectHaeuserPanel",
};

// Numbered panels from 1 up to and including last.
struct TRun {
    std::string_view prefix;
    int last;
};
// A page that writes past the end of its run throws, so a longer page needs a larger number here.
// ZoomPanel has 3 groups x 3 zoom levels x 6 panels = 54, ObjectBody2Panel 3 groups x 14 = 42.
constexpr TRun kPanelRuns[] = {
    {"ObjectAdrPanel", 45},    {"ObjectAdrEntryPanel", 4}, {"ObjectVerPanel", 8},
    {"ObjectHeadPanel", 33},   {"ObjectProd3Panel", 32},   {"StrucPanel", 14},
    {"ObjectEntry2Panel", 12}, {"ObjectBody2Panel", 42},   {"ObjectGFXPanel", 10},
    {"SObjectGFXPanel", 10},   {"EObjectGFXPanel", 10},    {"ObjectColorsPanel", 3},
    {"ZoomPanel", 54},         {"ObjectWplanePanel", 2},
};
// Each of these gets a group letter appended, which makes 6 x 3 = 18 panels.
constexpr std::string_view kMergePanels[] = {"MergeNumPanel", "MergeXPanel", "MergeYPanel",
                                             "SizeX",         "SizeY",       "MergeNamePanel"};
constexpr std::string_view kMemos[] = {"SchussMemo", "FirePosMemo",  "FireMemo",   "AusposMemo",
                                       "WPlaneMemo", "EntranceMemo", "Conpo2Memo", "HaeuserMemo",
                                       "BSHMemoN",   "BSHMemoS",     "BSHMemoE",   "MergeMemo"};
constexpr std::string_view kCombos[] = {
    "ProdTypeComboBox",  "InframinTypeComboBox", "ForschTypeComboBox", "WareTypeComboBox1",
    "WareTypeComboBox2", "RohTypeComboBox1",     "RohTypeComboBox2"};

// Finds but does not add, so a misspelled name throws instead of quietly creating a control. The
// deduced return type gives a const reference for a const map, which lets one template serve both
// kinds of accessor.
template <class Map>
auto& Entry(Map& map, std::string_view name, const char* kind) {
    const auto it = map.find(name);
    if (it == map.end())
        throw std::logic_error(std::string("The item view has no ") + kind + " " +
                               std::string(name));
    return it->second;
}

// --- Values as the view writes them ---------------------------------------------------------

// Rounds the decimal digits d (d[0] the highest place) up by one unit of the last place;
// returns whether a new leading digit 1 was needed.
bool RoundUp(std::vector<int>& d) {
    // Carries from the last digit towards the first: 1 9 9 becomes 2 0 0 and returns false, while
    // 9 9 becomes 1 0 0 and returns true. In the second case the vector is one longer, and the
    // caller has to move its decimal separator.
    for (size_t i = d.size(); i-- > 0;) {
        if (++d[i] < 10)
            return false;
        d[i] = 0;
    }
    d.insert(d.begin(), 1);
    return true;
}

// Writes values into a view by control name. It holds references to the view and the texts and a
// view of the separator, so it must not outlive any of them; ShowItemDetails keeps one just for
// its own call.
class TFiller {
  public:
    TFiller(TItemDetails& view, const TTextLists& texts, std::string_view separator)
        : v_(view), texts_(texts), separator_(separator) {}

    void Set(std::string_view name, std::string text) { v_.Caption(name) = std::move(text); }
    void Set(std::string_view name, int64_t n) { Set(name, std::to_string(n)); }
    void Set(std::string_view prefix, int n, int64_t value) { Set(Name(prefix, n), value); }
    void SetSingle(std::string_view name, float value) { Set(name, Panel(value)); }
    void SetText(std::string_view name, const std::string& stored) {
        Set(name, ConvertToUtf8(stored));
    }

    // Singles on panels and in the WPLANE list; in the point lists.
    std::string Panel(float value) const { return FormatSingle(value, 8, 6, separator_); }
    // One significant digit more than on panels. Both keep six decimals with their zeros, so 1.5
    // reads 1.500000 when the separator is a point.
    std::string Point(float value) const { return FormatSingle(value, 9, 6, separator_); }

    // A field of a chunk by its description's label, as the field is at the chunk's size.
    void Field(std::string_view name, const TChunkDesc& chunk, int32_t size, std::string_view label,
               const TItemRecord& item) {
        // The size condition chooses among descriptions that share a label, and the first that
        // holds is written. When none holds nothing is written, and the caption stays empty from
        // the clearing.
        for (const TFieldDesc& f : chunk.fields) {
            if (f.label != label || !f.condition.Holds(size))
                continue;
            const TFieldValue value = f.Value(item);
            if (const auto* n = std::get_if<int64_t>(&value))
                Set(name, *n);
            else if (const auto* s = std::get_if<float>(&value))
                SetSingle(name, *s);
            else
                Set(name, ConvertToUtf8(std::get<std::string_view>(value)));
            return;
        }
    }

    // The selected line of a type box: the type's line number in its list, none when the
    // number is no line of it.
    void Select(std::string_view combo, const TChunkDesc& chunk, int32_t line) {
        // typeList is a pointer to a member of TTextLists, through which a chunk description names
        // its own list. It has to be set for every chunk passed here.
        const TextList& list = texts_.*chunk.typeList;
        // The test for negative numbers comes before the cast to size_t. With a list of 3 lines, 2
        // is selected, while 3 and -1 both give -1.
        v_.Combo(combo) = line >= 0 && static_cast<size_t>(line) < list.size() ? line : -1;
    }

    TextList& Memo(std::string_view name) { return v_.Memo(name); }
    const TTextLists& Texts() const { return texts_; }
    TItemDetails& View() { return v_; }

  private:
    TItemDetails& v_;
    const TTextLists& texts_;
    std::string_view separator_;
};

// --- The pages --------------------------------------------------------------------------------

void ShowVersionPage(TFiller& f, const TItemRecord& item) {
    const TChunkDesc& version = ChunkDesc(TChunkKind::Version2);
    const int32_t size = item.version2.size;
    f.Set("ObjectAdrPanel2", item.version2.position);
    // Panels 1 .. 4 show Word0 .. Word3, panels 5 .. 8 Integer0 .. Integer3; the second two
    // of each only when the chunk is larger than its short form of 12 bytes.
    for (int i = 0; i < 4; ++i) {
        if (i >= 2 && size <= 12)
            break;
        // For i = 1 this fills panel 2 with Word1, and the next line fills panel 6 with Integer1.
        f.Field(Name("ObjectVerPanel", 1 + i), version, size, Name("Word", i), item);
        f.Field(Name("ObjectVerPanel", 5 + i), version, size, Name("Integer", i), item);
    }
    f.Set("ObjectAdrPanel4", item.prodType.position);
    // No check of the position here, unlike for INFRAMIN and FORSCHTYPE: the line number in the
    // record decides alone.
    f.Select("ProdTypeComboBox", ChunkDesc(TChunkKind::ProdType), item.prodType.lineNumber);
    f.Set("ObjectAdrPanel9", item.bauSample.position);
    if (item.bauSample.position > 0)
        f.SetText("ObjectBausamplePanel", item.bauSample.text);
    f.Set("ObjectAdrPanel15", item.objectPos.position);
    if (item.objectPos.position > 0)
        f.Set("ObjectSizePanel", item.objectPos.size);
}

void ShowHeadPage(TFiller& f, const TItemRecord& item) {
    const TChunkDesc& head = ChunkDesc(TChunkKind::Head);
    f.Set("ObjectAdrPanel3", item.head.position);
    f.Set("StrucPanel1", item.head.size);
    // Panels 1 .. 18 Byte1 .. Byte18, 19 .. 31 Word1 .. Word13, 32 Integer1, 33 Single1; the
    // words behind Word5 only at the sizes that hold them. Integer2 is not shown.
    for (int n = 1; n <= 33; ++n) {
        const std::string label = n <= 18   ? Name("Byte", n)
                                  : n <= 31 ? Name("Word", n - 18)
                                  : n == 32 ? "Integer1"
                                            : "Single1";
        // A label the chunk does not have at this size leaves its panel empty.
        f.Field(Name("ObjectHeadPanel", n), head, item.head.size, label, item);
    }
}

void ShowProd3Page(TFiller& f, const TItemRecord& item) {
    const TChunkDesc& prod3 = ChunkDesc(TChunkKind::Prod3);
    f.Set("ObjectAdrPanel5", item.prod3.position);
    f.Set("StrucPanel2", item.prod3.size);
    // Panels 1 .. 12 Word1 .. Word12, 13 .. 20 Single1 .. Single8, 21 .. 32 Byte1 .. Byte12.
    for (int n = 1; n <= 32; ++n) {
        const std::string label = n <= 12   ? Name("Word", n)
                                  : n <= 20 ? Name("Single", n - 12)
                                            : Name("Byte", n - 20);
        f.Field(Name("ObjectProd3Panel", n), prod3, item.prod3.size, label, item);
    }
}

void ShowTypesPage(TFiller& f, const TItemRecord& item) {
    f.Set("ObjectAdrPanel6", item.inframin.position);
    if (item.inframin.position > 0)
        f.Select("InframinTypeComboBox", ChunkDesc(TChunkKind::Inframin), item.inframin.lineNumber);
    f.Set("ObjectAdrPanel7", item.forschType.position);
    if (item.forschType.position > 0)
        f.Select("ForschTypeComboBox", ChunkDesc(TChunkKind::ForschType),
                 item.forschType.lineNumber);
    f.Set("ObjectAdrPanel8", item.ware.position);
    const TChunkDesc& ware = ChunkDesc(TChunkKind::Ware);
    f.Select("WareTypeComboBox1", ware, item.ware.lineNumber[0]);
    f.Select("WareTypeComboBox2", ware, item.ware.lineNumber[1]);
    // The position panel is inside the condition too, so an absent chunk leaves it empty instead
    // of showing a 0.
    if (item.rohstoff.position > 0) {
        const TChunkDesc& rohstoff = ChunkDesc(TChunkKind::Rohstoff);
        f.Set("ObjectAdrPanel45", item.rohstoff.position);
        f.Select("RohTypeComboBox1", rohstoff, item.rohstoff.lineNumber[0]);
        f.Select("RohTypeComboBox2", rohstoff, item.rohstoff.lineNumber[1]);
    }
}

void ShowMasks(TFiller& f, const TItemRecord& item) {
    const TMaskChunk* masks[3] = {&item.walkMask, &item.shotMask, &item.ownMask};
    // The panel numbers run along with the mask: k = 1 is the shot mask, with its position in
    // ObjectAdrPanel11 and its size in StrucPanel4, columns first.
    for (int k = 0; k < 3; ++k) {
        f.Set("ObjectAdrPanel", 10 + k, masks[k]->position);
        if (masks[k]->position > 0)
            f.Set(Name("StrucPanel", 3 + k),
                  std::to_string(masks[k]->columns) + "*" + std::to_string(masks[k]->rows));
    }
    f.Set("ObjectAdrPanel13", item.highMap.position);
    if (item.highMap.position > 0)
        f.Set("StrucPanel6",
              std::to_string(item.highMap.width) + "*" + std::to_string(item.highMap.rows));
}

// The points of a chunk as many as its size describes, within what the record holds.
size_t PointCount(TChunkKind kind, const TItemRecord& item) {
    const TChunkDesc& chunk = ChunkDesc(kind);
    // Takes the first table field of the description as the point list. A description without one
    // gives 0, so the callers' loops do not run.
    for (const TFieldDesc& field : chunk.fields)
        if (field.type == TFieldType::Table)
            return chunk.Entries(item, field);
    return 0;
}

void ShowPointLists(TFiller& f, const TItemRecord& item) {
    f.Set("ObjectAdrPanel14", item.firePos.position);
    if (item.firePos.position > 0) {
        f.Set("StrucPanel8", item.firePos.size);
        TextList& memo = f.Memo("FirePosMemo");
        for (size_t i = 0; i < PointCount(TChunkKind::FirePos, item); ++i) {
            const TPoint3& p = item.firePos.points[i];
            memo.push_back(f.Point(p.x) + "   " + f.Point(p.y));
        }
    }
    f.Set("ObjectAdrPanel16", item.schuss.position);
    if (item.schuss.position > 0) {
        f.Set("StrucPanel7", item.schuss.size);
        // A coordinate below -1000 marks a point that is not used.
        auto text = [&f](float v) { return v < -1000 ? std::string("      nan") : f.Point(v); };
        // Each coordinate is judged by itself. The limit still counts as used: -1000 is written as
        // a number, -1000.5 as nan.
        TextList& memo = f.Memo("SchussMemo");
        for (size_t i = 0; i < PointCount(TChunkKind::Schuss, item); ++i)
            memo.push_back(text(item.schuss.points[i].x) + text(item.schuss.points[i].y));
    }
    // One row for each of the two chunks that share a layout. adr and struc are the numbers of the
    // ObjectAdrPanel and StrucPanel to write, and chunk refers into the item.
    struct TPointsPage {
        TChunkKind kind;
        const TPointsChunk& chunk;
        int adr, struc;
        std::string_view memo;
    };
    const TPointsPage pages[2] = {{TChunkKind::Fire, item.fire, 17, 9, "FireMemo"},
                                  {TChunkKind::AusPos, item.ausPos, 18, 10, "AusposMemo"}};
    for (const TPointsPage& p : pages) {
        // FIRE's position is shown also when the chunk is absent; AUSPOS's only when present.
        if (p.kind == TChunkKind::Fire || p.chunk.position > 0)
            f.Set("ObjectAdrPanel", p.adr, p.chunk.position);
        if (p.chunk.position <= 0)
            continue;
        f.Set("StrucPanel", p.struc, p.chunk.size);
        TextList& memo = f.Memo(p.memo);
        for (size_t i = 0; i < PointCount(p.kind, item); ++i)
            memo.push_back(f.Point(p.chunk.points[i].x) + "   " + f.Point(p.chunk.points[i].y));
    }
}

void ShowConnections(TFiller& f, const TItemRecord& item) {
    const TConpo2Chunk& conpo = item.conpo2;
    f.Set("ObjectAdrPanel19", conpo.position);
    if (conpo.position > 0) {
        f.Set("StrucPanel11", conpo.size);
        const size_t entries = PointCount(TChunkKind::Conpo2, item);
        // A chunk of fewer than 3 bytes leaves the memo empty. From 3 bytes on all four lines are
        // written, also those whose orientation has no entry.
        if (conpo.size / 3 >= 1) {
            std::string lines[4] = {"Ori 0: ", "Ori 1: ", "Ori 2: ", "Ori 3: "};
            for (size_t i = 0; i < entries; ++i)
                lines[std::min<int>(conpo.orientation[i], 3)] +=
                    "  " + PadNumber(conpo.x[i], 2, false) + " " + PadNumber(conpo.y[i], 2, false);
            f.Memo("Conpo2Memo").assign(std::begin(lines), std::end(lines));
        }
    }
    const TEntranceChunk& entrance = item.entrance;
    f.Set("ObjectAdrPanel21", entrance.position);
    if (entrance.position > 0) {
        f.Set("StrucPanel13", entrance.size);
        const std::string& caption = f.Texts().Main(224);
        TextList& memo = f.Memo("EntranceMemo");
        for (size_t i = 0; i < PointCount(TChunkKind::Entrance, item); ++i)
            memo.push_back(caption + PadNumber(entrance.gridX[i], 2, false) + "   " +
                           PadNumber(entrance.gridY[i], 2, false));
    }
}

void ShowWPlane(TFiller& f, const TItemRecord& item) {
    const TWPlaneChunk& w = item.wplane;
    f.Set("ObjectAdrPanel20", w.position);
    if (w.position <= 0)
        return;
    f.Set("StrucPanel12", w.size);
    TextList& memo = f.Memo("WPlaneMemo");
    // Writes twelve singles as four lines of three; the second line holds s[3], s[4] and s[5].
    auto lines = [&](const std::array<float, 12>& s) {
        for (size_t j = 0; j < 4; ++j)
            memo.push_back(f.Panel(s[3 * j]) + "   " + f.Panel(s[3 * j + 1]) + "   " +
                           f.Panel(s[3 * j + 2]));
    };
    f.Set("ObjectWplanePanel1", w.integer1);
    lines(w.singles1);
    // An integer of 4 bytes and twelve singles of 4 bytes make 52, so only a larger chunk has
    // something of the second set.
    if (w.size > 52) {
        f.Set("ObjectWplanePanel2", w.integer2);
        lines(w.singles2);
    }
}

void ShowColors(TFiller& f, const TItemRecord& item) {
    f.Set("ObjectAdrPanel22", item.colors.position);
    if (item.colors.position <= 0)
        return;
    // A negative value leaves its panel empty, while 0 is shown. Value i goes to panel i + 1.
    for (int i = 0; i < 3; ++i)
        if (item.colors.values[static_cast<size_t>(i)] >= 0)
            f.Set("ObjectColorsPanel", i + 1, item.colors.values[static_cast<size_t>(i)]);
}

// The panels of one graphics group's page: where each of its chunks lies and its fields.
struct TGroupPanels {
    int adr;          // first position panel: BODY2 is adr + 1 .. TITLE adr + 6
    int body;         // first BODY2 panel
    const char* gfx;  // prefix of the GFXDATA word panels
    const char* gfxName;
    const char* title;
};
// Indexed by graphics group. Position panels advance by 7 per group and BODY2 panels by 14, so the
// shadow group has BODY2's position in ObjectAdrPanel32, its title's in ObjectAdrPanel37, and its
// BODY2 values in panels 15 to 28.
constexpr TGroupPanels kGroupPanels[3] = {
    {24, 1, "ObjectGFXPanel", "ObjectRGFXPanel", "ObjectTitlePanel"},
    {31, 15, "SObjectGFXPanel", "ObjectSGFXPanel", "ObjectsTitlePanel"},
    {38, 29, "EObjectGFXPanel", "ObjectEGFXPanel", "ObjecteTitlePanel"},
};

// Uses five panels in a row from first, plus one for the size. The normal entry takes 1 to 5 and
// 6, the effects entry 8 to 12 and 7, so the two fill the run of twelve without overlap.
void ShowGraphicsEntry(TFiller& f, const TGraphicsEntry& e, int sizePanel, int first) {
    f.Set("ObjectEntry2Panel", sizePanel, e.anzBytes);
    f.Set("ObjectEntry2Panel", first, e.word1);
    f.Set("ObjectEntry2Panel", first + 1, e.word2);
    f.SetSingle(Name("ObjectEntry2Panel", first + 2), e.single1);
    f.SetSingle(Name("ObjectEntry2Panel", first + 3), e.single2);
    f.SetSingle(Name("ObjectEntry2Panel", first + 4), e.single3);
}

void ShowGroupPage(TFiller& f, int g, const TGraphicsGroup& group) {
    const TGroupPanels& p = kGroupPanels[g];
    f.Set("ObjectAdrPanel", p.adr + 1, group.body2.position);
    for (int i = 0; i < 6; ++i)
        f.Set("ObjectBody2Panel", p.body + i, group.body2.words[static_cast<size_t>(i)]);
    // The eight singles follow the six words: for the normal group these are panels 7 to 14.
    for (int i = 0; i < 8; ++i)
        f.SetSingle(Name("ObjectBody2Panel", p.body + 6 + i),
                    group.body2.singles[static_cast<size_t>(i)]);
    f.Set("ObjectAdrPanel", p.adr + 2, group.sound2.position);
    f.Set("ObjectAdrPanel", p.adr + 3, group.anim.position);
    f.Set("ObjectAdrPanel", p.adr + 4, group.gfxData.position);
    for (int i = 0; i < 10; ++i)
        f.Set(p.gfx, i + 1, group.gfxData.words[static_cast<size_t>(i)]);
    f.SetText(p.gfxName, group.gfxData.name);
    // Three zoom levels share one panel number and differ by suffix. The normal group has 24 + 5 =
    // 29, so the names are ObjectAdrPanel29, 29a and 29b; the shadow group has 36 and the effects
    // group 43. The suffixed names stand in kTextPanels, not in the numbered runs.
    const std::string textures = Name("ObjectAdrPanel", p.adr + 5);
    f.Set(textures, group.texturesPos[0]);
    f.Set(textures + "a", group.texturesPos[1]);
    f.Set(textures + "b", group.texturesPos[2]);
    f.Set("ObjectAdrPanel", p.adr + 6, group.titlePos);
    f.SetText(p.title, group.titleText);
}

std::string BlockLine(const TBshBlock& b) {
    return ConvertToUtf8(b.name) + PadNumber(b.width, 4, true) + PadNumber(b.height, 4, true) +
           PadNumber(b.dataOffset, 12, true) + PadNumber(b.value20, 8, true) +
           PadNumber(b.encoding, 5, true) + PadNumber(b.paletteSlot, 4, true);
}

// The group's textures page, and with its zoom level 0 the merge page.
void ShowTexturesPage(TFiller& f, int g, const TGraphicsGroup& group) {
    const std::string letter(1, kGroupLetter[g]);
    TextList& memo = f.Memo("BSHMemo" + letter);
    for (int z = 0; z < 3; ++z) {
        const TZoomTextures& t = group.zoom[static_cast<size_t>(z)];
        // Six panels per zoom level and eighteen per group: group 1 at zoom level 2 gives 18 + 12
        // = 30 and so panels 31 to 36. The last block, group 2 at level 2, ends at 54.
        const int n = 18 * g + 6 * z;
        f.Set("ZoomPanel", n + 1, group.texturesPos[static_cast<size_t>(z)]);
        f.Set("ZoomPanel", n + 2, t.structureSize);
        f.Set("ZoomPanel", n + 3, t.blockCount);
        f.Set(Name("ZoomPanel", n + 4),
              std::to_string(t.word4) + ", " + std::to_string(t.paletteSlot));
        f.Set("ZoomPanel", n + 5, t.firstWidth);
        f.Set("ZoomPanel", n + 6, t.firstHeight);
        if (z == 0) {
            // Reads back the block count written to this panel a few lines above, so it must stay
            // behind that call.
            f.Set("MergeNumPanel" + letter, f.View().Caption(Name("ZoomPanel", n + 3)));
            ShowMergeLayout(f.View(), g, group);
        }
        memo.push_back(Name("Zoom ", z));
        // The blocks found: a block the chunk's count names but the chunk does not hold has
        // no line.
        for (const TBshBlock& b : t.blocks)
            memo.push_back(BlockLine(b));
    }
}

void ShowHouse(TFiller& f, const TItemRecord& item) {
    f.Set("ObjectAdrPanel23", item.houseGraphicsPos);
    f.Set("ObjectHaeuserPanel", item.houseSize);
    TextList& codes = f.Memo("HaeuserMemo");
    const TextList& names = f.Texts().IdentifierList;
    // The count comes from the record, so it is held to 0 to 64 before it is used as an index
    // limit.
    for (int i = 0; i < std::clamp(item.chunkCodes.count, 0, 64); ++i) {
        const uint8_t code = item.chunkCodes.codes[static_cast<size_t>(i)];
        // A code beyond the end of the list is shown as its number.
        codes.push_back(code < names.size() ? names[code] : std::to_string(code));
    }
    // Without a house size the three graphics groups are left out, and their panels stay empty
    // from the clearing.
    if (item.houseSize <= 0)
        return;

    f.Set("ObjectAdrPanel24", item.graphicsEntry.position);
    ShowGraphicsEntry(f, item.graphicsEntry, 6, 1);
    ShowGroupPage(f, kNormalGroup, item.normal());
    ShowTexturesPage(f, kNormalGroup, item.normal());

    // The position is written even when there is no shadow group; the condition below covers just
    // the group's own pages. The effects group is handled the same way.
    f.Set("ObjectAdrPanel31", item.shadowPos);
    if (item.shadowPos > 0) {
        f.Set("StrucPanel14", item.shadowValues[0]);
        ShowGroupPage(f, kShadowGroup, item.shadow());
        ShowTexturesPage(f, kShadowGroup, item.shadow());
    }

    f.Set("ObjectAdrPanel38", item.effectEntry.position);
    if (item.effectEntry.position > 0) {
        ShowGraphicsEntry(f, item.effectEntry, 7, 8);
        ShowGroupPage(f, kEffectsGroup, item.effects());
        ShowTexturesPage(f, kEffectsGroup, item.effects());
    }
}

// The largest integer c with c * c <= n (n >= 1).
int64_t IntegerSqrt(int64_t n) {
    // The square root in floating point may land one off for large n, so the two loops correct it
    // with whole numbers. For n = 10 the result is 3.
    auto c = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (c * c > n)
        --c;
    while ((c + 1) * (c + 1) <= n)
        ++c;
    return c;
}

}  // namespace

// --- TItemDetails ---------------------------------------------------------------------------

std::string& TItemDetails::Caption(std::string_view name) {
    return Entry(captions, name, "panel");
}
const std::string& TItemDetails::Caption(std::string_view name) const {
    return Entry(captions, name, "panel");
}
TextList& TItemDetails::Memo(std::string_view name) {
    return Entry(memos, name, "memo");
}
const TextList& TItemDetails::Memo(std::string_view name) const {
    return Entry(memos, name, "memo");
}
int& TItemDetails::Combo(std::string_view name) {
    return Entry(combos, name, "combo box");
}
int TItemDetails::Combo(std::string_view name) const {
    return Entry(combos, name, "combo box");
}

TItemDetails FreshItemDetails() {
    TItemDetails v;
    for (const TRun& run : kPanelRuns)
        for (int n = 1; n <= run.last; ++n)
            v.captions[Name(run.prefix, n)];
    for (std::string_view name : kTextPanels)
        v.captions[std::string(name)];
    for (std::string_view prefix : kMergePanels)
        for (char g : kGroupLetter)
            v.captions[std::string(prefix) + g];
    v.captions["PalIDPanel"];
    for (std::string_view name : kMemos)
        v.memos[std::string(name)];
    for (std::string_view name : kCombos)
        v.combos[std::string(name)] = -1;
    return v;
}

// Writes value with a fixed number of decimals, or in exponent form when it has more integer
// digits than the precision holds. With precision 8 and 6 digits, 1234.5 becomes 1234.500000 and
// 123456789 becomes 1.2345679E8. The digits are taken from printf's exponent form and placed by
// hand, so the separator comes from the caller and not from the locale.
std::string FormatSingle(double value, int precision, int digits, std::string_view separator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // At 17 significant digits the exponent form is far shorter than the 64 characters of the
    // buffer.
    precision = std::clamp(precision, 1, 17);
    digits = std::clamp(digits, 0, 18);
    const bool negative = std::signbit(value);
    // The value rounded to `precision` significant digits: mantissa digits and exponent.
    char buffer[64];
    // The sign is left out here and added at the end, once it is known whether any digit remains.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    std::string mantissa;
    const char* p = buffer;
    // Collects digits only, which skips the decimal sign whatever character the locale uses for
    // it.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa += *p;
    int exponent = 0;
    // from_chars does not accept a leading plus, so it is stepped over, while a minus is kept:
    // e+03 reads as 3, e-05 as -5.
    if (*p == 'e')
        std::from_chars(p + (p[1] == '+' ? 2 : 1), buffer + std::strlen(buffer), exponent);
    // An exponent of 7 means 8 integer digits, which still fit a precision of 8; an exponent of 8
    // goes to the exponent form.
    if (exponent + 1 > precision) {
        // More integer digits than the precision holds.
        while (mantissa.size() > 1 && mantissa.back() == '0')
            mantissa.pop_back();
        // The trailing zeros are gone by now, so 1e10 becomes 1E10 with no separator.
        std::string out = negative ? "-" : "";
        out += mantissa[0];
        if (mantissa.size() > 1)
            out += std::string(separator) + mantissa.substr(1);
        return out + "E" + std::to_string(exponent);
    }
    // Digit places from 10^high down to 10^-digits; mantissa digit i has place exponent - i.
    const int high = std::max(exponent, 0);
    // Starts as all zeros, so places without a mantissa digit need no further care. For 0.05 with
    // six digits the exponent is -2, and the 5 lands at index 2, giving 0.050000.
    std::vector<int> d(static_cast<size_t>(high + digits + 1), 0);
    bool up = false;
    for (size_t i = 0; i < mantissa.size(); ++i) {
        const int place = exponent - static_cast<int>(i);
        if (place < -digits) {
            up = mantissa[i] >= '5';
            break;
        }
        d[static_cast<size_t>(high - place)] = mantissa[i] - '0';
    }
    // A carry out of the highest place adds an integer digit: with precision 8 and six digits,
    // 9.9999996 turns into 10.000000. RoundUp changes d, and it is called only when up is set.
    const int intDigits = high + 1 + (up && RoundUp(d) ? 1 : 0);
    std::string out;
    for (int i = 0; i < intDigits; ++i)
        out += static_cast<char>('0' + d[static_cast<size_t>(i)]);
    if (digits > 0) {
        out += separator;
        for (size_t i = static_cast<size_t>(intDigits); i < d.size(); ++i)
            out += static_cast<char>('0' + d[i]);
    }
    // A negative value whose shown digits are all zero loses its minus: -0.0000001 with six digits
    // reads 0.000000.
    const bool zero = std::all_of(d.begin(), d.end(), [](int x) { return x == 0; });
    return negative && !zero ? "-" + out : out;
}

void ClearItemDetails(TItemDetails& view) {
    // Empties the values but keeps the keys, since Entry throws for a name that is gone.
    for (auto& [name, caption] : view.captions)
        if (name != "PalIDPanel")
            caption.clear();
    for (auto& [name, lines] : view.memos)
        lines.clear();
    for (auto& [name, line] : view.combos)
        line = 0;
    view.errorLabelVisible = false;
}

void ShowItemDetails(TItemDetails& view, const TItemRecord* item, const TTextLists& texts,
                     std::string_view separator) {
    // Must come before any page is written: the pages append to the memos and leave the panels of
    // absent chunks untouched, so the previous item's values would otherwise remain.
    ClearItemDetails(view);
    if (!item) {
        view.Caption("ObjectAdrEntryPanel3") = "None";
        view.Caption("ObjectAdrEntryPanel4") = "None";
        return;
    }
    view.errorLabelVisible = item->blockErrorFlag != 0;
    TFiller f(view, texts, separator);
    f.Set("ObjectAdrEntryPanel1", item->entry.size);
    f.Set("ObjectAdrEntryPanel2", item->entry.integer1);
    f.Set("ObjectAdrEntryPanel3", item->entry.id);
    f.Set("ObjectAdrEntryPanel4", item->entry.id);
    f.Set("ObjectAdrPanel1", item->entry.position);
    ShowVersionPage(f, *item);
    ShowHeadPage(f, *item);
    ShowProd3Page(f, *item);
    ShowTypesPage(f, *item);
    ShowMasks(f, *item);
    ShowPointLists(f, *item);
    ShowConnections(f, *item);
    ShowWPlane(f, *item);
    ShowColors(f, *item);
    ShowHouse(f, *item);
}

// Lists the blocks of zoom level 0 and proposes a grid for joining them into one picture. It
// appends to MergeMemo, which the groups share, so the memo has to be cleared before a new item is
// shown.
void ShowMergeLayout(TItemDetails& view, int g, const TGraphicsGroup& group) {
    const TZoomTextures& zoom0 = group.zoom[0];
    int64_t n = zoom0.blockCount;
    if (n <= 0)
        return;
    TextList& memo = view.Memo("MergeMemo");
    int64_t wmax = 0, hmax = 0;
    // Bounded by both the blocks found and the count in the chunk, whichever is smaller.
    for (size_t i = 0; i < zoom0.blocks.size() && static_cast<int64_t>(i) < n; ++i) {
        const TBshBlock& b = zoom0.blocks[i];
        memo.push_back(PadNumber(static_cast<int64_t>(i), 3, true) + PadNumber(b.width, 5, true) +
                       PadNumber(b.height, 5, true));
        wmax = std::max<int64_t>(wmax, b.width);
        hmax = std::max<int64_t>(hmax, b.height);
    }
    // An odd count above 1 is raised to the next even one. With 7 blocks n becomes 8, c is 2 and r
    // is 4; if the largest block is 64 wide and 32 high, the size is 256 by 64.
    if (n > 1 && n % 2 == 1)
        ++n;
    const int64_t c = IntegerSqrt(n);
    // n is at least 1 here, so c is too and the division is defined.
    const int64_t r = n / c;
    const std::string letter(1, kGroupLetter[std::clamp(g, 0, 2)]);
    view.Caption("MergeYPanel" + letter) = std::to_string(c);
    view.Caption("MergeXPanel" + letter) = std::to_string(r);
    // The largest width and height are used for every cell, and they may come from different
    // blocks.
    view.Caption("SizeX" + letter) = std::to_string(wmax * r);
    view.Caption("SizeY" + letter) = std::to_string(hmax * c);
    view.Caption("MergeNamePanel" + letter) = ConvertToUtf8(group.titleText);
}

TItemDetails ItemDetails(const TItemDetails& previous, const TItemRecord* item, int mode,
                         const TTextLists& texts, std::string_view separator) {
    // Works on a copy, so the PalIDPanel caption carries over until an item with a usable palette
    // slot replaces it.
    TItemDetails view = previous;
    // An item whose byte1 is 0 gives an empty view. A null item goes to ShowItemDetails instead,
    // which writes None into two panels.
    if (item && item->head.byte1 == 0)
        ClearItemDetails(view);
    else
        ShowItemDetails(view, item, texts, separator);
    if (item && item->colors.position > 0) {
        const uint16_t slot = item->group(GroupForRenderMode(mode)).zoom[0].paletteSlot;
        // The slot comes from the first zoom level of the mode's group. Above 5 no value is read,
        // and the earlier caption stays.
        if (slot <= 5)
            view.Caption("PalIDPanel") = std::to_string(item->colors.values[slot]);
    }
    return view;
}

// --- Pictures and the selection -------------------------------------------------------------

void ShowItemPictures(TItemView& view, const TItemRecord* item) {
    const TRgba background = view.maskColours.background;
    // All five boxes are cleared before the early return, so nothing of the previous item stays
    // visible when there is no item or its byte1 is 0.
    for (int k = 0; k < 5; ++k)
        ClearMaskBox(view.maskBoxes, k, background);
    if (!item || item->head.byte1 == 0)
        return;
    const TMaskChunk* masks[3] = {&item->walkMask, &item->shotMask, &item->ownMask};
    for (int k = 0; k < 3; ++k)
        if (masks[k]->position > 0)
            PaintMaskBox(view.maskBoxes, *item, k, view.maskColours);
    if (item->highMap.position > 0)
        PaintHeightMapBox(view.maskBoxes, *item, view.maskColours);
    // Box 3 is painted as soon as either of the two chunks has a size.
    if (item->conpo2.size + item->entrance.size > 0)
        PaintMaskBox(view.maskBoxes, *item, 3, view.maskColours);
}

const TStringGrid& ItemGridOf(const Workspace& ws, int mode) {
    // Any mode other than normal and shadow gets the effects grid.
    return mode == kRenderNormal   ? ws.container.AnlagenGrid
           : mode == kRenderShadow ? ws.graphics.ShadowsGrid
                                   : ws.graphics.EffectsGrid;
}

namespace {

// The item ID in column 0 of a grid row.
int32_t GridId(const std::string& text) {
    int32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // The whole text has to be a number: 101 passes, while an empty text, 101a, +101 and a number
    // too large for 32 bits throw.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw ConversionError("\"" + text + "\" is an invalid integer");
    return id;
}

void HidePreviews(TRenderState& render) {
    for (TPreviewCell& cell : render.previewCells)
        cell.visible = false;
}

}  // namespace

// Handles a click on a grid row, and its result tells how far it came. Details and pictures are
// updated even when the item has no colours; rendering additionally needs a COLORS chunk and a
// colour table that exists.
TGridSelection EffectsGridMouseUp(Workspace& ws, TItemView& view, int mode, int row) {
    if (ws.container.containerBusy)
        return TGridSelection::Ignored;
    TRenderState& render = ws.graphics.render;
    // Reset before the row is checked, so a click outside the item rows also ends the display of
    // the earlier blocks.
    render.shownBlockCount = 0;
    const TStringGrid& grid = ItemGridOf(ws, mode);
    // Row 0 holds the headings and counts as no row.
    if (row <= 0 || row >= grid.RowCount() || grid.ColCount() < 1)
        return TGridSelection::NoRow;
    render.animation.enabled = false;
    // A cell that is not a number throws here, before another item becomes current and before the
    // details change.
    SelectItemById(ws.container, GridId(grid.Cell(0, row)));
    const TItemRecord* item = ws.container.currentItem;
    view.details = ItemDetails(view.details, item, mode, ws.texts, view.decimalSeparator);
    ++view.selections;
    // What belonged to the item shown before goes, also when a picture stops at bad data.
    HidePreviews(render);
    // Runs with a null item too, since that clears the boxes.
    ShowItemPictures(view, item);
    if (!item)
        return TGridSelection::NoItem;
    if (item->colors.position <= 0)
        return TGridSelection::Shown;
    // The colour table has to be selected before the blocks are rendered; when it does not exist,
    // the details and masks already shown stay.
    if (!SelectItemColourTable(ws.ForGraphics(), *item, GroupForRenderMode(mode)))
        return TGridSelection::Shown;
    RenderItemBlocks(ws.ForGraphics(), mode, false);
    return TGridSelection::Rendered;
}

}  // namespace gw
