#pragma once
// Small widgets and helpers shared by all windows: the captioned panel, the picture box, tags,
// captions and text conversion.
#include <QFrame>
#include <QImage>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

class QLabel;
class QPlainTextEdit;

namespace gw {

// Texts in the core are UTF-8 bytes.
inline QString ToQ(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The numeric tag that handlers shared by several controls read (render mode, path kind, ...).
int Tag(const QObject* control);
void SetTag(QObject* control, int tag);

// The caption of a control of any kind: a button's or label's text, a group box's title, a
// page's tab text, a panel's caption or a window's title.
QString ControlCaption(const QWidget* control);
void SetControlCaption(QWidget* control, const QString& caption);

// A framed, one-line caption showing one value (a position, a size, a path). Long captions are
// elided on screen but kept whole. Panels that the user can click emit clicked(); after
// SetClickable(true) they also take the keyboard focus and answer Return and Space.
class TPanel : public QFrame {
    Q_OBJECT
  public:
    explicit TPanel(const QString& name, QWidget* parent = nullptr, int preferredWidth = 72);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SetCaption(std::string_view utf8) { SetCaption(ToQ(utf8)); }
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return alignment_; }
    // A panel that shows numbers: fixed-pitch digits, right-aligned, so that the numbers of a
    // column of panels line up.
    void SetNumeric();
    void SetClickable(bool clickable);
    // The fill colour (colour panels); an invalid colour gives the normal background.
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    QColor color_;
    int preferredWidth_;
};

// A box that shows a picture. Previews and the animation image scale their picture to the
// box; paint boxes are drawn into at 1:1 and keep their picture until the next drawing.
class TImageBox : public QWidget {
    Q_OBJECT
  public:
    TImageBox(const QString& name, QSize size, bool stretch, QWidget* parent = nullptr);

    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }
    void SetPicture(QImage picture);
    // Fills the picture with the background colour (the system button face).
    void ClearPicture();
    bool Stretch() const { return stretch_; }

    QSize sizeHint() const override { return size(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    bool stretch_;
};

// Controls created the same way everywhere.
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent);
// A read-only multi-line view in a fixed-pitch font, for lists of points and blocks.
QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent);
// The fixed-pitch font of the memos, at the given pixel height.
QFont FixedFont(int pixelSize);

}  // namespace gw
