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

#include <optional>
#include <vector>

#include "itemview/ui/DetailsBinder.h"
#include "itemview/ui/ItemFields.h"
#include "session/ItemDetails.h"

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
    // tag is the render mode. Moving a grid's highlight with the keyboard selects its item
    // too, and a selection in the shadow or effects grid moves the item grid's highlight to
    // the same item. The first grid is the item grid.
    void ConnectItemGrids(std::initializer_list<TGridView*> grids);
    // Selecting the item of a grid row: makes it currentItem, fills the details, draws its
    // pictures, chooses its colour table and renders its blocks as previews. Ignored while
    // containerBusy.
    void EffectsGridMouseUp(const TGridView& grid, int row);
    // The controls, pictures and previews show `view` and the render state.
    void ShowView();
    // Empties the view, its pictures and previews (another container was opened). A view that
    // shows nothing already is left as it is.
    void ClearView();
    // The pictures of the shown item drawn again in the colours of the colour panels.
    void RedrawPictures();
    void PageControl3Change();

    Workspace& ws;
    TItemFields fields;
    // The content of the view's controls and its pictures, as the core computes them.
    TItemView view;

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
    // The details were filled anew: the merge page shows its part of them.
    void DetailsShown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildDetailsColumn();
    void HighlightInItemGrid(int32_t id);
    void ScheduleCanvasUpdate();

    // The ID of the item the view shows, for drawing its pictures again.
    std::optional<int32_t> shownId_;
    TDetailsBinder binder_{this};
    std::vector<TGridView*> grids_;
    bool syncing_ = false;  // moving the item grid's highlight to the selected item
    // The controls and pictures show the empty view of ClearView: a type box the user chose
    // from, a selection or a redraw ends that.
    bool showsEmptyView_ = false;

    QScrollArea* scroll_;
    QWidget* canvas_;
    QWidget* leftColumn_;
    bool canvasUpdatePending_ = false;
};

}  // namespace gw
