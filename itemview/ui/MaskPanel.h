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

class MaskPanel : public QWidget {
    Q_OBJECT
  public:
    explicit MaskPanel(TItemFields& fields, QWidget* parent = nullptr);

    // PaintBox1 .. PaintBox5 show the pictures the core drew.
    void ShowPictures(const TMaskBoxes& boxes);
    // The colours the pictures are drawn in: the button face and the two colour panels.
    TMaskColours MaskColours() const;
    // The width at which both page controls show every tab without scroll buttons: the
    // column grows up to it where the window has the room.
    int WidthForAllTabs() const;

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
};

}  // namespace gw
