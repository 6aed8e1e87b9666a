/*
 * Builds the population-group page as a widget tree: a tab control on top, a text memo below it
 * and four buttons at the bottom. The constructor does all the work in one pass and leaves each
 * tab with an empty scrollable area, reachable through tabContents. Qt's parent links own the
 * widgets, so the member pointers are valid only as long as the page lives.
 */
#include "bgruppen/BGruppenPage.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/MainForm.h"

namespace gw {

BGruppenPage::BGruppenPage(TForm1& owner) : QWidget(nullptr), form(owner) {
    setObjectName("BGruppenSheet");

    BGruppenControl = new QTabWidget(this);
    BGruppenControl->setObjectName("BGruppenControl");
    BGruppenControl->setUsesScrollButtons(true);
    const char* names[kTabCount] = {"PioniereTab",  "SiedlerTab",      "BuergerTab",
                                    "KaufleuteTab", "AristokratenTab", "EinstellungenTab",
                                    "BedarfsTab",   "InfrstrukturTab"};
    // Addresses of the member pointers, so the loop can set them. Index i links a name, a member,
    // a tab position and a tabContents slot: 6 is BedarfsTab in all four, so reorder them
    // together.
    QWidget** tabs[kTabCount] = {&PioniereTab,  &SiedlerTab,      &BuergerTab,
                                 &KaufleuteTab, &AristokratenTab, &EinstellungenTab,
                                 &BedarfsTab,   &InfrstrukturTab};
    for (int i = 0; i < kTabCount; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(names[i]);
        // The grids do not scroll; the tab does when they do not fit.
        auto* scroll = new QScrollArea(tab);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setObjectName(QString(names[i]) + "Content");
        auto* contentLayout = new QVBoxLayout(content);
        // The stretch takes the spare height; a grid must be inserted before it to stay at the
        // top.
        contentLayout->addStretch();
        scroll->setWidget(content);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->addWidget(scroll);
        BGruppenControl->addTab(tab, names[i]);
        *tabs[i] = tab;
        tabContents[static_cast<size_t>(i)] = content;
    }
    // Needs the loop's result, since BedarfsTab is unset before it; otherwise the first tab added
    // would be showing.
    BGruppenControl->setCurrentWidget(BedarfsTab);

    BGruppenMemo = MakeMemo("BGruppenMemo", this);
    BGruppenMemo->setFont(font());
    BGruppenMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BGruppenMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    BGruppenMemo->setMaximumHeight(140);

    auto button = [this](const char* name, int tag) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        SetTag(b, tag);
        return b;
    };
    ReadBGruppeButton = button("ReadBGruppeButton", 0);
    SaveBGruppeButton = button("SaveBGruppeButton", 0);
    SaveOrigBGruppeButton = button("SaveOrigBGruppeButton", 1);
    ResetBGruppeButton = button("ResetBGruppeButton", 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(ReadBGruppeButton, 0, 0);
    buttons->addWidget(SaveBGruppeButton, 0, 1);
    buttons->addWidget(ResetBGruppeButton, 1, 0);
    buttons->addWidget(SaveOrigBGruppeButton, 1, 1);

    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives extra window height to the tabs.
    layout->addWidget(BGruppenControl, 1);
    layout->addWidget(BGruppenMemo);
    layout->addLayout(buttons);
}

void BGruppenPage::FillBGruppenGrids(int /*mode*/) {
    // The grids and their filling come with the population-group editing.
}

}  // namespace gw
