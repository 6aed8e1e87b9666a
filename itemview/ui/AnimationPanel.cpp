#include "itemview/ui/AnimationPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "graphics/BlockRender.h"
#include "graphics/PreviewLayout.h"
#include "itemview/ui/ViewParts.h"
#include "ui/ActionBoundary.h"

namespace gw {

AnimationPanel::AnimationPanel(TRenderState& render) : QWidget(nullptr), render_(render) {
    setObjectName("ShowEffectsTab");
    // A frame is at most twice the largest preview (170 pixels); smaller ones are centred at the
    // top.
    Image1Frame = new QWidget;
    Image1Frame->setObjectName("Image1Frame");
    Image1Frame->setFixedSize(340, 340);
    Image1 = new TImageBox("Image1", QSize(340, 340), false);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setAutoFillBackground(false);
    Image1->Picture() = QImage();
    auto* frameLayout = new QGridLayout(Image1Frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(Image1, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    TrackBar1 = new QSlider(Qt::Horizontal);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(10, 500);
    TrackBar1->setValue(50);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1Frame, 0, Qt::AlignHCenter);
    auto* speed = new QHBoxLayout;
    speed->addWidget(new QLabel("ms je Bild:"));
    speed->addWidget(TrackBar1, 1);
    layout->addLayout(speed);
    layout->addStretch();

    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { RunAction(this, [this] { TrackBar1Change(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!RunAction(this, [this] { Timer1Timer(); }))
            StopAnimation();
    });
}

void AnimationPanel::StopAnimation() {
    Timer1->stop();
    render_.animation.enabled = false;
}

void AnimationPanel::PageChanged(bool shown) {
    TEffectAnimation& anim = render_.animation;
    anim.PageChanged(true, shown);
    if (anim.enabled)
        Timer1->start(anim.interval);
    else
        Timer1->stop();
}

void AnimationPanel::TrackBar1Change() {
    TEffectAnimation& anim = render_.animation;
    anim.TrackBarChanged(TrackBar1->value());
    Timer1->setInterval(anim.interval);
}

void AnimationPanel::Timer1Timer() {
    const int frame = render_.animation.Tick(render_.shownBlockCount);
    if (frame < 0 || frame >= static_cast<int>(render_.previewCells.size()))
        return;
    const TRgbaImage& preview = render_.previewCells[static_cast<size_t>(frame)].picture;
    QImage image = ToQImage(AnimationFrame(preview));
    if (!image.isNull())
        Image1->setFixedSize(image.size());
    Image1->SetPicture(std::move(image));
}

}  // namespace gw
