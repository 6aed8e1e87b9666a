#pragma once
// ShowEffectsTab, the "Show Effect" page of the graphics pages: an effect item's previews shown
// one after the other as an animation (Image1, in Image1Frame), at the speed of TrackBar1
// (10 .. 500 ms per frame, at 50) driven by Timer1 (100 ms, stopped at start). What frame
// comes next is the core's (ws.graphics.render.animation); the page only shows it.
#include <QWidget>
#include <functional>

class QPushButton;
class QSlider;
class QTimer;

namespace gw {

class TImageBox;
struct TRenderState;

class AnimationPanel : public QWidget {
    Q_OBJECT
  public:
    explicit AnimationPanel(TRenderState& render);

    // The graphics page control showed another page while the item has effects; shown says
    // whether it is this one. Showing it starts the timer at frame 0, any other page stops it.
    void PageChanged(bool shown);
    void TrackBar1Change();
    void Timer1Timer();
    void StopAnimation();
    // Saves the frames shown (the previews of the effect's blocks) as an animated PNG at the
    // slider's timing, in the file ChooseAnimationFile gives; nothing when it gives none.
    void SaveAnimationButtonClick();
    // Asks for the file (SaveAnimationDialog); tests put a stand-in here.
    std::function<QString()> ChooseAnimationFile;

    TImageBox* Image1;  // the current frame at its own size, centred in its frame
    QWidget* Image1Frame;
    QSlider* TrackBar1;  // 10 .. 500, at 50
    QTimer* Timer1;      // 100 ms, stopped at start
    QPushButton* SaveAnimationButton;

  private:
    TRenderState& render_;
};

}  // namespace gw
