#pragma once
// The previews of the view page and their zoom level. The 256 preview cells sit on a
// transparent layer over the whole scrolled canvas, under the page's two columns, so that they
// keep the canvas coordinates the core lays them out in (ws.graphics.render.previewCells:
// pictures, places, visibility). ZoomSheet, the page of the three zoom buttons, is built here
// and shown among the chunk pages; a zoom button renders the shown item again at its level.
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QRadioButton;

namespace gw {

class TImageBox;
class Workspace;
struct TBshBlock;
struct TItemRecord;

class PreviewPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewPanel(Workspace& ws, QWidget* parent = nullptr);

    // Start-up step 11: the 256 preview cells, 55 x 55 at (520 + 59 (i mod 6), 8 + 59 (i div 6)).
    void CreatePreviewCells();
    // The preview widgets take over the core's preview cells (pictures, places, visibility).
    void ShowPreviews();
    // The canvas area the shown cells cover; empty when none is shown.
    QRect CellBounds() const;

    // The item and render mode whose previews the cells show (none: no previews), kept for a
    // zoom change; each shown cell gets the tooltip of its block.
    void SetShownItem(std::optional<int32_t> id, int mode);
    // The block of a shown preview cell at its full size, enlarged, in a window of its own.
    void ShowEnlarged(int i);
    // The previews of the item that the view shows, rendered again for the mode (after a zoom
    // change). Returns false when no item is shown or it cannot be rendered.
    bool RenderShownItem();
    void Zoom0RadioButtonClick(const QRadioButton* button);

    Workspace& ws;

    static constexpr int kPreviewCount = 256;
    std::array<TImageBox*, kPreviewCount> previewCells{};

    QWidget* ZoomSheet;
    QLabel* ZoomLabel;
    QRadioButton* Zoom0RadioButton;  // tags 0, 1, 2
    QRadioButton* Zoom1RadioButton;
    QRadioButton* Zoom2RadioButton;

  signals:
    // The current colour table may have changed.
    void ColourTableChanged();
    // The previews of a newly selected item are about to be drawn: the page wants to be shown.
    void ShowRequested();
    // A cell moved, was resized, shown or hidden.
    void CellsChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildZoomSheet();
    // The record of the shown item and its block i at the active zoom level, or nullptr.
    const TItemRecord* ShownRecord() const;
    const TBshBlock* ShownBlock(int i) const;
    void SetToolTips();

    // The item and render mode of the last selection that rendered previews.
    std::optional<int32_t> shownItemId_;
    int shownMode_ = 0;
};

}  // namespace gw
