/*
 * Plays the preview pictures in the shared render state as an animation and saves them as an
 * animated PNG. Timer1 sets the pace, but the state's animation object decides whether it runs, at
 * what interval and which frame is next; the panel passes it page and slider changes and then sets
 * the timer from what it holds. Handlers started by the widgets run through RunAction. The render
 * state is held by reference and must outlive the panel.
 */
#include "itemview/ui/AnimationPanel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Errors.h"
#include "core/Text.h"
#include "graphics/AnimatedPng.h"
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
    SaveAnimationButton = new QPushButton("Animation speichern …");
    SaveAnimationButton->setObjectName("SaveAnimationButton");
    SaveAnimationButton->setToolTip("Speichert die Bilder als animierte PNG im eingestellten Takt");
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(SaveAnimationButton);
    saveRow->addStretch();
    layout->addLayout(saveRow);
    layout->addStretch();
    // The default way to ask for a file, kept in a replaceable member. A cancelled dialog gives an
    // empty string, which SaveAnimationButtonClick takes as "do not save".
    ChooseAnimationFile = [this] {
        QFileDialog dialog(this);
        dialog.setObjectName("SaveAnimationDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter("Animated PNG (*.png)");
        dialog.setDefaultSuffix("png");
        dialog.setWindowTitle("Animation speichern");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    connect(SaveAnimationButton, &QPushButton::clicked, this,
            [this] { RunAction(this, [this] { SaveAnimationButtonClick(); }); });

    // Connected after setValue(50) above, so building the panel does not run TrackBar1Change.
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { RunAction(this, [this] { TrackBar1Change(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A tick that fails stops the animation; otherwise the same failure could come back at
        // every interval.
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
    // The animation object decides first; the timer then follows its enabled flag and takes over
    // its current interval.
    anim.PageChanged(true, shown);
    if (anim.enabled)
        Timer1->start(anim.interval);
    else
        Timer1->stop();
}

void AnimationPanel::TrackBar1Change() {
    TEffectAnimation& anim = render_.animation;
    anim.TrackBarChanged(TrackBar1->value());
    // The interval is read back from the animation object, so timer and core agree. Setting it
    // does not start a stopped timer.
    Timer1->setInterval(anim.interval);
}

void AnimationPanel::Timer1Timer() {
    const int frame = render_.animation.Tick(render_.shownBlockCount);
    // Without a valid frame the last picture stays. The upper check matters because Tick is given
    // the block count, which may differ from the number of preview cells.
    if (frame < 0 || frame >= static_cast<int>(render_.previewCells.size()))
        return;
    const TRgbaImage& preview = render_.previewCells[static_cast<size_t>(frame)].picture;
    QImage image = ToQImage(AnimationFrame(preview));
    // The box takes the size of each frame, so that the layout can centre it; a null image leaves
    // the size as it was.
    if (!image.isNull())
        Image1->setFixedSize(image.size());
    Image1->SetPicture(std::move(image));
}

void AnimationPanel::SaveAnimationButtonClick() {
    const int n =
        std::clamp(render_.shownBlockCount, 0, static_cast<int>(render_.previewCells.size()));
    std::vector<TRgbaImage> previews;
    previews.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        previews.push_back(render_.previewCells[static_cast<size_t>(i)].picture);
    // Checked before asking for a file: an animation without pictures is not offered.
    if (std::none_of(previews.begin(), previews.end(),
                     [](const TRgbaImage& p) { return !p.Empty(); }))
        throw GildwerkError("There are no frames to save");
    const QString file = ChooseAnimationFile ? ChooseAnimationFile() : QString();
    if (file.isEmpty())
        return;
    // The frame time comes from the stored slider position, not from Timer1, so saving also works
    // while the animation is stopped.
    WriteFileAtomically(PathFromUtf8(file.toUtf8().toStdString()),
                        EffectAnimationPng(previews, render_.animation.trackBarPosition));
}

}  // namespace gw
