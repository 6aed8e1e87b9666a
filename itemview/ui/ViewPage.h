#pragma once
// ViewSheet: the details of the selected item. On the left the ENTRY line, the chunk pages
// (PageControl2, with ZoomSheet) and the graphics pages (PageControl3); in the middle, from
// x = 520, the 256 previewCells; on the right the masks (MasksPageControl) and the point lists
// (FirePageControl). The page scrolls when the window is smaller than its contents.
//
// The pictures (previews, masks, animation frames) are computed by the core into ws.graphics.render
// and maskBoxes; the widgets here only show them.
#include <QWidget>
#include <array>
#include <initializer_list>
#include <optional>

#include "graphics/MaskPictures.h"
#include "graphics/RgbaImage.h"
#include "ui/Controls.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTabWidget;
class QTimer;

namespace gw {

class Workspace;
class TGridView;
struct TTextLists;

// A picture of the core as a Qt image (non-premultiplied ARGB).
QImage ToQImage(const TRgbaImage& picture);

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

    // The picture part of the item details: masks, height map and connection picture of
    // currentItem. A mask box whose mask is absent is cleared.
    void ShowItemPictures();
    // k 0 .. 3: PaintBox1 .. PaintBox4; any other value PaintBox5.
    void ClearMaskBox(int k);
    // k 0 walk, 1 shot, 2 own mask, any other value the connection picture.
    void PaintMaskBox(int k);
    void PaintBox4Paint();  // the height map

    // The preview widgets take over the core's preview cells (pictures, places, visibility).
    void ShowPreviews();
    // The previews of the item that the view shows, rendered again for the mode (after a zoom
    // change). Returns false when no item is shown or it cannot be rendered.
    bool RenderShownItem();

    void PageControl3Change();
    void TrackBar1Change();
    void Timer1Timer();
    void Zoom0RadioButtonClick(const QRadioButton* button);

    Workspace& ws;

    // What PaintBox1 .. PaintBox5 show, as drawn by the core.
    TMaskBoxes maskBoxes;

    static constexpr int kPreviewCount = 256;
    std::array<TImageBox*, kPreviewCount> previewCells{};

    // Numbered controls are indexed by their number; index 0 is unused.
    std::array<TPanel*, 46> ObjectAdrPanel{};
    TPanel* ObjectAdrPanel29a;
    TPanel* ObjectAdrPanel29b;
    TPanel* ObjectAdrPanel36a;
    TPanel* ObjectAdrPanel36b;
    TPanel* ObjectAdrPanel43a;
    TPanel* ObjectAdrPanel43b;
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
    TPanel* ObjectHaeuserPanel;
    TPanel* ObjectSizePanel;
    TPanel* ObjectBausamplePanel;
    TPanel* ObjectRGFXPanel;
    TPanel* ObjectSGFXPanel;
    TPanel* ObjectEGFXPanel;
    TPanel* ObjectTitlePanel;
    TPanel* ObjectsTitlePanel;
    TPanel* ObjecteTitlePanel;
    TPanel* ConpoColorPanel;     // tag 0, aqua at start
    TPanel* EntranceColorPanel;  // tag 1, fuchsia at start

    // Labels captioned at start-up.
    std::array<QLabel*, 14> AdrLabel{};
    std::array<QLabel*, 18> StrucLabel{};  // 1..13, 16 and 17
    QLabel* StrucLabel3a;
    QLabel* StrucLabel4a;
    QLabel* StrucLabel5a;
    QLabel* StrucLabel6a;
    QLabel* StrucLabel6b;
    QLabel* StrucLabel6c;
    std::array<QLabel*, 34> HeadLabel{};
    std::array<QLabel*, 33> Prod3Label{};
    QLabel* ErrorLabel;
    QLabel* ZoomLabel;

    QComboBox* ProdTypeComboBox;
    QComboBox* InframinTypeComboBox;
    QComboBox* ForschTypeComboBox;
    QComboBox* WareTypeComboBox1;
    QComboBox* WareTypeComboBox2;
    QComboBox* RohTypeComboBox1;
    QComboBox* RohTypeComboBox2;

    QPlainTextEdit* FirePosMemo;
    QPlainTextEdit* SchussMemo;
    QPlainTextEdit* FireMemo;
    QPlainTextEdit* AusposMemo;
    QPlainTextEdit* Conpo2Memo;
    QPlainTextEdit* EntranceMemo;
    QPlainTextEdit* WPlaneMemo;
    QPlainTextEdit* HaeuserMemo;
    QPlainTextEdit* BSHMemoN;
    QPlainTextEdit* BSHMemoS;
    QPlainTextEdit* BSHMemoE;

    QTabWidget* PageControl2;  // HEAD, PROD3, Version/Prodtype, Colors/Other, ZoomSheet
    QWidget* ZoomSheet;
    QRadioButton* Zoom0RadioButton;  // tags 0, 1, 2
    QRadioButton* Zoom1RadioButton;
    QRadioButton* Zoom2RadioButton;

    QTabWidget* FirePageControl;
    QTabWidget* MasksPageControl;
    TImageBox* PaintBox1;  // walk mask, 200 x 200
    TImageBox* PaintBox2;  // shot mask
    TImageBox* PaintBox3;  // own mask
    TImageBox* PaintBox4;  // height map
    TImageBox* PaintBox5;  // walk mask with connection and entrance points, 240 x 240

    QTabWidget* PageControl3;  // Normal .. Show Effect
    QWidget* NormalTab;
    QWidget* ShowEffectsTab;
    TImageBox* Image1;  // the current frame at its own size, centred in its frame
    QWidget* Image1Frame;
    QSlider* TrackBar1;  // 10 .. 500, at 50
    QTimer* Timer1;      // 100 ms, stopped at start

  signals:
    // The current colour table may have changed: the palette page shows it anew.
    void ColourTableChanged();
    // The page wants to be the shown page of the page control.
    void ShowRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TPanel* NewPanel(const QString& name, int width = 72);
    QWidget* BuildTop();
    QWidget* BuildHeadPage();
    QWidget* BuildProd3Page();
    QWidget* BuildVersionPage();
    QWidget* BuildColorsPage();
    QWidget* BuildZoomSheet();
    QWidget* BuildGroupPage(int group);
    QWidget* BuildTexturesPage(int group);
    QWidget* BuildShowEffectPage();
    void BuildMaskPages();
    void BuildFirePages();

    QScrollArea* scroll_;
    QWidget* canvas_;
    QWidget* leftColumn_;
    QWidget* rightColumn_;
    bool canvasUpdatePending_ = false;

    TMaskColours MaskColours() const;
    void ShowMaskBox(int k);
    void StopAnimation();

    // The item and render mode of the last selection that rendered previews.
    std::optional<int32_t> shownItemId_;
    int shownMode_ = 0;
};

}  // namespace gw
