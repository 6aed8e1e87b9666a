#pragma once
// The right column of the view page (ViewMasksColumn): the masks and the height map
// (MasksPageControl: WALKMASK, SHOTMASK, OWNMASK, HIGHMAP in PaintBox1 .. PaintBox4) and the
// point lists (FirePageControl), whose first page shows the walk mask with the connection and
// entrance points (PaintBox5) in the colours of ConpoColorPanel and EntranceColorPanel. The
// pictures are drawn by the core into maskBoxes; the widgets here only show them. The position
// and structure panels and the point lists of these pages are entered in the item fields.
#include <QWidget>

#include "graphics/MaskPictures.h"

class QTabWidget;

namespace gw {

class TImageBox;
class TPanel;
struct TItemFields;
struct TItemRecord;

class MaskPanel : public QWidget {
    Q_OBJECT
  public:
    explicit MaskPanel(TItemFields& fields, QWidget* parent = nullptr);

    // The picture part of the item details: masks, height map and connection picture of the
    // item. A mask box whose mask is absent is cleared.
    void ShowItemPictures(const TItemRecord& item);
    // k 0 .. 3: PaintBox1 .. PaintBox4; any other value PaintBox5.
    void ClearMaskBox(int k);
    // k 0 walk, 1 shot, 2 own mask, any other value the connection picture.
    void PaintMaskBox(const TItemRecord& item, int k);
    void PaintBox4Paint(const TItemRecord& item);  // the height map

    // What PaintBox1 .. PaintBox5 show, as drawn by the core.
    TMaskBoxes maskBoxes;

    QTabWidget* MasksPageControl;
    TImageBox* PaintBox1;  // walk mask, 200 x 200
    TImageBox* PaintBox2;  // shot mask
    TImageBox* PaintBox3;  // own mask
    TImageBox* PaintBox4;  // height map
    QTabWidget* FirePageControl;
    TImageBox* PaintBox5;        // walk mask with connection and entrance points, 240 x 240
    TPanel* ConpoColorPanel;     // tag 0, aqua at start
    TPanel* EntranceColorPanel;  // tag 1, fuchsia at start

  private:
    void BuildMaskPages(TItemFields& f);
    void BuildFirePages(TItemFields& f);
    QWidget* BuildConnectionPage(TItemFields& f);

    TMaskColours MaskColours() const;
    void ShowMaskBox(int k);
};

}  // namespace gw
