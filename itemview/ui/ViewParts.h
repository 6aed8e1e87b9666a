#pragma once
// What the panels of the item view share: numbered control names, the controls made the same
// way on every page, caption and field pairs laid out in rows, and the core's pictures as Qt
// images.
#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <utility>

#include "graphics/RgbaImage.h"
#include "ui/Controls.h"

class QComboBox;
class QGridLayout;
class QPlainTextEdit;
class QTabWidget;

namespace gw {

// A picture of the core as a Qt image (non-premultiplied ARGB).
QImage ToQImage(const TRgbaImage& picture);
TRgba ToRgba(const QColor& colour);

// "prefix" followed by the number: Num("ObjectAdrPanel", 3) is "ObjectAdrPanel3".
QString Num(const char* prefix, int n);

// A panel of a number (fixed-pitch digits, right-aligned) and a panel of a text (a name, a
// title: left-aligned).
TPanel* NewPanel(const QString& name, int width = 72);
TPanel* NewTextPanel(const QString& name, int width);
// A type list: wide enough for its longest entries.
QComboBox* NewCombo(const QString& name);
// A point or block list, at least height pixels high.
QPlainTextEdit* NewMemo(const QString& name, int height);
QTabWidget* NewTabs(const QString& name);
// A new page of the tab widget.
QWidget* NewTabPage(const QString& name, QTabWidget* tabs, const QString& caption);

// Lays out (caption, control) pairs row by row, a fixed number of pairs per row, with
// optional heading lines between them.
class PairGrid {
  public:
    PairGrid(QGridLayout* grid, int pairsPerRow);
    // A pair spanning span pair columns; a null label leaves the caption cell empty.
    void Add(QWidget* label, QWidget* field, int span = 1);
    // A pair with a caption label of this text; an empty text leaves the cell empty.
    void Add(const QString& text, QWidget* field, int span = 1);
    // A bold line over the whole width.
    void Heading(const QString& title);
    // Continues in the next row (unless the current one is empty).
    void NewRow();
    // Ends the grid: the rows and columns after the last take the free space.
    void Finish();

  private:
    QGridLayout* grid_;
    int pairs_;
    int row_ = 0;
    int col_ = 0;
};

// Runs a task when it goes out of scope, also when an error ends the action: what the core
// drew before the error is shown.
class OnExit {
  public:
    explicit OnExit(std::function<void()> task) : task_(std::move(task)) {}
    ~OnExit() { task_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

  private:
    std::function<void()> task_;
};

}  // namespace gw
