#pragma once
// ViewSheet: the details of the selected item. On the left (ViewDetailsColumn) the ENTRY line,
// the chunk pages (PageControl2, with ZoomSheet) and the graphics pages (PageControl3, with
// ShowEffectsTab); in the middle, from x = 520, the 256 preview cells (PreviewPanel); on the
// right the masks and the point lists (MaskPanel). The page scrolls when the window is smaller
// than its contents.
//
// The page composes its panels and handles the selection of an item: the pictures (previews,
// masks, animation frames) are computed by the core into ws.graphics.render and the mask
// boxes; the panels only show them. The controls that show the item's fields are gathered in
// `fields`, whichever page they sit on.
#include <QWidget>
#include <initializer_list>

#include "itemview/ui/ItemFields.h"

class QScrollArea;
class QTabWidget;

namespace gw {

class AnimationPanel;
class MaskPanel;
class PreviewPanel;
class TGridView;
class Workspace;
struct TTextLists;

class ViewPage : public QWidget {
    Q_OBJECT
  public:
    explicit ViewPage(Workspace& ws);

    // Start-up step 8: the type lists become the items of their combo boxes.
    void FillTypeLists(const TTextLists& texts);
    // Start-up step 11: the 256 preview cells, 55 x 55 at (520 + 59 (i mod 6), 8 + 59 (i div 6)).
    void CreatePreviewCells();
    // Fits the scrolled area to the visible controls; runs by itself when previews move, are
    // resized, shown or hidden.
    void UpdateCanvasSize();

    // Connects the mouse-up (and Enter) of the item grids to EffectsGridMouseUp; the grid's
    // tag is the render mode.
    void ConnectItemGrids(std::initializer_list<TGridView*> grids);
    // Selecting the item of a grid row: makes it currentItem, draws its pictures, chooses its
    // colour table and renders its blocks as previews. Ignored while containerBusy.
    void EffectsGridMouseUp(const TGridView& grid, int row);
    // The picture part of the item details for currentItem: masks, height map and connection
    // picture.
    void ShowItemPictures();
    void PageControl3Change();

    Workspace& ws;
    TItemFields fields;

    QTabWidget* PageControl2;  // HEAD, PROD3, Version/Prodtype, Colors/Other, ZoomSheet
    QTabWidget* PageControl3;  // Normal .. Show Effect
    QWidget* NormalTab;
    PreviewPanel* Previews;          // the preview cells and ZoomSheet
    AnimationPanel* ShowEffectsTab;  // the last page of PageControl3
    MaskPanel* Masks;                // the right column

  signals:
    // The current colour table may have changed: the palette page shows it anew.
    void ColourTableChanged();
    // The page wants to be the shown page of the page control.
    void ShowRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildDetailsColumn();
    void ScheduleCanvasUpdate();

    QScrollArea* scroll_;
    QWidget* canvas_;
    QWidget* leftColumn_;
    bool canvasUpdatePending_ = false;
};

}  // namespace gw
