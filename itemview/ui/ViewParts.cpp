/*
 * Supplies the small builders the item view's panels are made from: conversions of pictures and
 * colours, controls with common settings, and PairGrid. PairGrid keeps a cursor of row and pair
 * column that Add, Heading and NewRow advance, with Finish called last.
 */
#include "itemview/ui/ViewParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace gw {

QImage ToQImage(const TRgbaImage& picture) {
    if (picture.Empty())
        return {};
    QImage out(picture.width, picture.height, QImage::Format_ARGB32);
    // Rows are copied one at a time through scanLine, so the code does not depend on how QImage
    // spaces its rows.
    for (int y = 0; y < picture.height; ++y) {
        const TRgba* src = picture.Row(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            dst[x] = qRgba(RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x]), AlphaOf(src[x]));
    }
    return out;
}

// The alpha of the Qt colour is not passed on.
TRgba ToRgba(const QColor& c) {
    return Rgba(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                static_cast<uint8_t>(c.blue()));
}

QString Num(const char* prefix, int n) {
    return QString("%1%2").arg(prefix).arg(n);
}

TPanel* NewPanel(const QString& name, int width) {
    auto* panel = new TPanel(name, nullptr, width);
    panel->SetNumeric();
    return panel;
}

TPanel* NewTextPanel(const QString& name, int width) {
    auto* panel = new TPanel(name, nullptr, width);
    panel->SetAlignment(Qt::AlignLeft);
    return panel;
}

QComboBox* NewCombo(const QString& name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumWidth(200);
    // The size hint follows the 24 characters set below, not the entries, so a long entry does not
    // widen the column.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

QPlainTextEdit* NewMemo(const QString& name, int height) {
    QPlainTextEdit* memo = MakeMemo(name, nullptr);
    memo->setMinimumHeight(height);
    return memo;
}

QTabWidget* NewTabs(const QString& name) {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(name);
    tabs->setUsesScrollButtons(true);
    return tabs;
}

QWidget* NewTabPage(const QString& name, QTabWidget* tabs, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

// --- PairGrid -----------------------------------------------------------------------------

PairGrid::PairGrid(QGridLayout* grid, int pairsPerRow) : grid_(grid), pairs_(pairsPerRow) {
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(2);
}

void PairGrid::Add(QWidget* label, QWidget* field, int span) {
    // A pair that does not fit moves to the next row whole. span must not exceed pairsPerRow,
    // since a new row gives no more room than that.
    if (col_ + span > pairs_)
        NewRow();
    if (label)
        grid_->addWidget(label, row_, 2 * col_);
    // Each pair column takes two grid columns, and a wide field also covers the captions it spans:
    // with col_ 1 and span 2, the label is in column 2 and the field in columns 3 to 5.
    grid_->addWidget(field, row_, 2 * col_ + 1, 1, 2 * span - 1);
    col_ += span;
}

void PairGrid::Add(const QString& text, QWidget* field, int span) {
    Add(text.isEmpty() ? nullptr : new QLabel(text), field, span);
}

void PairGrid::Heading(const QString& title) {
    NewRow();
    auto* label = new QLabel(title);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    grid_->addWidget(label, row_, 0, 1, 2 * pairs_);
    // NewRow would not advance here, because a heading leaves col_ at 0.
    ++row_;
}

void PairGrid::NewRow() {
    if (col_ > 0)
        ++row_;
    col_ = 0;
}

void PairGrid::Finish() {
    NewRow();
    grid_->setRowStretch(row_ + 1, 1);
    // Pairs use columns 0 to 2 * pairs_ - 1, so this one is empty and takes the spare width.
    grid_->setColumnStretch(2 * pairs_, 1);
}

}  // namespace gw
