#pragma once
// The chunk pages of the item details, in the left column of the view page: the ENTRY line
// above them, HEAD, PROD3, Version/Prodtype and Colors/Other (PageControl2), and each group's
// chunk page and textures page (PageControl3). Each builder creates its page's controls, lays
// them out in caption/field pairs and enters them in the fields.
class QWidget;

namespace gw {

struct TItemFields;
struct TTextLists;

QWidget* BuildEntryLine(TItemFields& f);
QWidget* BuildHeadPage(TItemFields& f);
QWidget* BuildProd3Page(TItemFields& f);
QWidget* BuildVersionPage(TItemFields& f);
QWidget* BuildColorsPage(TItemFields& f);
// group 0: Normal (NormalTab), 1: SHADOW (ShadowTab), 2: Effects (EffectsTab).
QWidget* BuildGroupPage(TItemFields& f, int group);
// The BSH blocks of a group at the three zoom levels: NTexturesTab, STexturesTab, ETexturesTab.
QWidget* BuildTexturesPage(TItemFields& f, int group);

// Start-up step 8: the type lists become the items of their combo boxes.
void FillTypeLists(TItemFields& f, const TTextLists& texts);

}  // namespace gw
