#include "hexview/ui/HexDisplayForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/Controls.h"

namespace gw {

namespace {
// Marks the first block once a line went into it, so that an empty first line is told apart
// from an empty log (clear() gives a fresh block without the mark).
constexpr int kLineAdded = 1;
}  // namespace

TForm2::TForm2(Workspace& workspace, QWidget* parent) : QWidget(parent, Qt::Window), ws(workspace) {
    setObjectName("Form2");
    resize(820, 560);

    HexControl = new QTabWidget(this);
    HexControl->setObjectName("HexControl");
    HexSheet = new QWidget;
    HexSheet->setObjectName("HexSheet");
    DebugSheet = new QWidget;
    DebugSheet->setObjectName("DebugSheet");
    HexControl->addTab(HexSheet, "HexSheet");
    HexControl->addTab(DebugSheet, "DebugSheet");

    DebugMemo = new QPlainTextEdit(DebugSheet);
    DebugMemo->setObjectName("DebugMemo");
    DebugMemo->setReadOnly(true);
    DebugMemo->setUndoRedoEnabled(false);
    DebugMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DebugMemo->setMaximumBlockCount(0);  // every line is kept
    DebugMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DebugMemo->setFont(FixedFont(12));
    QPalette pal = DebugMemo->palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    DebugMemo->setPalette(pal);

    ClrDebugMemoButton = new QPushButton(DebugSheet);
    ClrDebugMemoButton->setObjectName("ClrDebugMemoButton");
    DebugCheck = new QCheckBox(DebugSheet);
    DebugCheck->setObjectName("DebugCheck");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ClrDebugMemoButton);
    buttons->addWidget(DebugCheck);
    buttons->addStretch();
    auto* debugLayout = new QVBoxLayout(DebugSheet);
    debugLayout->addWidget(DebugMemo, 1);
    debugLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(HexControl);

    ConnectAction(ClrDebugMemoButton, &QPushButton::clicked, this,
                  [this] { ClrDebugMemoButtonClick(); });
    FormCreate();
}

void TForm2::FormCreate() {
    RunAction(this, [this] {
        const TTextLists& t = ws.texts;
        setWindowTitle(ToQ(t.Main(121)));
        SetControlCaption(HexSheet, ToQ(t.Main(176)));
        SetControlCaption(DebugSheet, ToQ(t.Main(171)));
        ClrDebugMemoButton->setText(ToQ(t.Main(173)));
        DebugCheck->setText(ToQ(t.Main(172)));
    });
}

void TForm2::AddDebugLine(std::string_view text) {
    // Written through a cursor of its own so that neither the view's cursor nor its scroll
    // position moves.
    QTextDocument* doc = DebugMemo->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    QTextBlock first = doc->firstBlock();
    const bool empty =
        doc->blockCount() == 1 && first.length() == 1 && first.userState() != kLineAdded;
    if (!empty)
        cursor.insertBlock();
    cursor.insertText(ToQ(text));
    if (empty)
        doc->firstBlock().setUserState(kLineAdded);
}

void TForm2::ClrDebugMemoButtonClick() {
    DebugMemo->clear();
}

QStringList TForm2::DebugLines() const {
    QStringList lines;
    const QTextDocument* doc = DebugMemo->document();
    const QTextBlock first = doc->firstBlock();
    if (doc->blockCount() == 1 && first.length() == 1 && first.userState() != kLineAdded)
        return lines;
    for (QTextBlock b = first; b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

}  // namespace gw
