#pragma once
// The controls of the item details that show the fields of the current item's chunks: the
// numbered position and structure panels with their labels, the field panels of each chunk,
// the type lists and the point lists. The pages that lay them out (DetailPages, MaskPanel)
// create them and enter them here, so that showing an item's details reaches each by its
// number wherever it sits. Captions of the labels come from MainStrings at start-up.
// Numbered controls are indexed by their number; index 0 is unused.
#include <array>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace gw {

class TPanel;

struct TItemFields {
    // Chunk positions: 1 ENTRY, 2 VERSION2, 3 HEAD, 4 PRODTYPE, 5 PROD3, 6 INFRAMIN,
    // 7 FORSCHTYPE, 8 WARE, 9 BAUSAMPLE, 10 .. 13 the masks and the height map, 14 FIREPOS,
    // 15 OBJECTPOS, 16 SCHUSS, 17 FIRE, 18 AUSPOS, 19 CONPO2, 20 WPLANE, 21 ENTRANCE,
    // 22 COLORS, 23 HAEUSER, 24 .. 30 the normal group, 31 .. 37 SHADOW, 38 .. 44 the
    // effects, 45 ROHSTOFF.
    std::array<TPanel*, 46> ObjectAdrPanel{};
    TPanel* ObjectAdrPanel29a = nullptr;  // TEXTURES zoom 1 and 2 of each group
    TPanel* ObjectAdrPanel29b = nullptr;
    TPanel* ObjectAdrPanel36a = nullptr;
    TPanel* ObjectAdrPanel36b = nullptr;
    TPanel* ObjectAdrPanel43a = nullptr;
    TPanel* ObjectAdrPanel43b = nullptr;
    std::array<TPanel*, 15> StrucPanel{};
    std::array<TPanel*, 4> ObjectAdrEntryPanel{};  // 1..3; number 4 is on the merge page
    std::array<TPanel*, 9> ObjectVerPanel{};
    std::array<TPanel*, 34> ObjectHeadPanel{};
    std::array<TPanel*, 33> ObjectProd3Panel{};
    std::array<TPanel*, 13> ObjectEntry2Panel{};
    std::array<TPanel*, 43> ObjectBody2Panel{};
    std::array<TPanel*, 11> ObjectGFXPanel{};
    std::array<TPanel*, 11> SObjectGFXPanel{};
    std::array<TPanel*, 11> EObjectGFXPanel{};
    std::array<TPanel*, 4> ObjectColorsPanel{};
    std::array<TPanel*, 3> ObjectWplanePanel{};
    std::array<TPanel*, 55> ZoomPanel{};
    TPanel* ObjectHaeuserPanel = nullptr;
    TPanel* ObjectSizePanel = nullptr;
    TPanel* ObjectBausamplePanel = nullptr;
    TPanel* ObjectRGFXPanel = nullptr;
    TPanel* ObjectSGFXPanel = nullptr;
    TPanel* ObjectEGFXPanel = nullptr;
    TPanel* ObjectTitlePanel = nullptr;
    TPanel* ObjectsTitlePanel = nullptr;
    TPanel* ObjecteTitlePanel = nullptr;

    std::array<QLabel*, 14> AdrLabel{};
    std::array<QLabel*, 18> StrucLabel{};  // 1..13, 16 and 17
    QLabel* StrucLabel3a = nullptr;        // the orientation of each mask picture
    QLabel* StrucLabel4a = nullptr;
    QLabel* StrucLabel5a = nullptr;
    QLabel* StrucLabel6a = nullptr;
    QLabel* StrucLabel6b = nullptr;  // the height map's legend
    QLabel* StrucLabel6c = nullptr;
    std::array<QLabel*, 34> HeadLabel{};
    std::array<QLabel*, 33> Prod3Label{};
    QLabel* ErrorLabel = nullptr;  // shown for an item with a block error

    QComboBox* ProdTypeComboBox = nullptr;
    QComboBox* InframinTypeComboBox = nullptr;
    QComboBox* ForschTypeComboBox = nullptr;
    QComboBox* WareTypeComboBox1 = nullptr;
    QComboBox* WareTypeComboBox2 = nullptr;
    QComboBox* RohTypeComboBox1 = nullptr;
    QComboBox* RohTypeComboBox2 = nullptr;

    QPlainTextEdit* FirePosMemo = nullptr;
    QPlainTextEdit* SchussMemo = nullptr;
    QPlainTextEdit* FireMemo = nullptr;
    QPlainTextEdit* AusposMemo = nullptr;
    QPlainTextEdit* Conpo2Memo = nullptr;
    QPlainTextEdit* EntranceMemo = nullptr;
    QPlainTextEdit* WPlaneMemo = nullptr;
    QPlainTextEdit* HaeuserMemo = nullptr;
    QPlainTextEdit* BSHMemoN = nullptr;  // the blocks of each group
    QPlainTextEdit* BSHMemoS = nullptr;
    QPlainTextEdit* BSHMemoE = nullptr;
};

}  // namespace gw
