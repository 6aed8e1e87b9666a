/*
 * Builds the hex window and runs its searches, listings and debug log. A click reaches a handler,
 * which sets the search caption or hexStart, takes the bytes from ActiveData and passes a listing
 * function to RunListing. That collects the lines in a TListingSink and fills the FoundBox or
 * ListMemo model once the listing has ended, been cancelled or thrown. The state shared by the
 * handlers is activeImage_ with fileLoaded_, which choose the bytes, and the caption of
 * SearchPanel, which is the search text. The debug page is separate: its log grows at the end
 * until it is cleared.
 */
#include "hexview/ui/HexDisplayForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/GraphicsState.h"
#include "hexview/DebugLists.h"
#include "hexview/HexListing.h"
#include "hexview/LineSink.h"
#include "hexview/Occurrences.h"
#include "hexview/Statistics.h"
#include "hexview/ui/LineListModel.h"
#include "session/DeveloperTests.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/Controls.h"

namespace gw {

namespace {

// Marks the first block once a line went into it, so that an empty first line is told apart
// from an empty log (clear() gives a fresh block without the mark).
constexpr int kLineAdded = 1;

// The listing was stopped by the user; not an error.
struct TListingCancelled {};

// Steps of the progress dialog.
constexpr int kProgressSteps = 1000;

// The tag lets several buttons share one handler: the connecting lambda reads it back with Tag(b)
// and passes it on, as for TestSave (0) and TestExtract (1).
QPushButton* MakeButton(const QString& name, const QString& text, int tag, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    SetTag(b, tag);
    return b;
}

// Without keyboard tracking valueChanged comes when the typing is finished, not after each digit.
// The range is set before the value, because a value outside the current range would be clamped to
// it.
QSpinBox* MakeSpin(const QString& name, int min, int max, int value, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    s->setKeyboardTracking(false);
    return s;
}

// A block's length includes its separator, so an empty block has length 1. A log holding one empty
// line looks the same in the document; only the kLineAdded mark in the block's user state tells it
// from a cleared log.
bool IsDocumentEmpty(const QTextDocument* doc) {
    const QTextBlock first = doc->firstBlock();
    return doc->blockCount() == 1 && first.length() == 1 && first.userState() != kLineAdded;
}

// An empty log gives an empty list, not a list with one empty string, although the document has
// one block even then.
QStringList DocumentLines(const QTextDocument* doc) {
    QStringList lines;
    if (IsDocumentEmpty(doc))
        return lines;
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// Appends lines as the new last lines of a memo in one edit, through a cursor of its own so
// that neither the view's cursor nor its selection moves.
void AppendMemoLines(QPlainTextEdit* memo, const QString& text) {
    QTextDocument* doc = memo->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // This has to be asked before the insertion. An empty document already has a block that takes
    // the first line; otherwise a new block is opened first, so that the text does not run on from
    // the last line. Line feeds inside the text become further blocks.
    const bool empty = IsDocumentEmpty(doc);
    if (!empty)
        cursor.insertBlock();
    cursor.insertText(text);
    if (empty)
        doc->firstBlock().setUserState(kLineAdded);
}

}  // namespace

// Collects the lines of one listing; between large steps it reports to the window, which may
// stop the listing there.
class TListingSink : public TLineSink {
  public:
    // The form is held by reference, so a sink must not outlive it; RunListing keeps its sink on
    // the stack.
    explicit TListingSink(TForm2& form) : form_(form) {}
    void AddLine(std::string_view line) override {
        text_.append(line);
        text_ += '\n';
        ++lines_;
    }
    // Takes several lines at once and counts them by their line feeds. A last line without one
    // gets it here, so the text keeps ending in a line feed: "a\nb" has one line feed, is stored
    // as "a\nb\n" and adds 2 to the count. An empty block adds nothing.
    void AddLines(std::string_view block) override {
        text_.append(block);
        lines_ += std::count(block.begin(), block.end(), '\n');
        if (!block.empty() && block.back() != '\n') {
            text_ += '\n';
            ++lines_;
        }
    }
    // May throw TListingCancelled out of the listing function; the lines collected up to then stay
    // in text_ for RunListing to show.
    void Progress(int64_t done, int64_t total) override { form_.ListingProgress(done, total); }

    std::string& Text() { return text_; }
    int64_t Lines() const { return lines_; }

  private:
    TForm2& form_;
    std::string text_;
    int64_t lines_ = 0;
};

// The order matters: the sheets are built first, since the counters, the layouts and FormCreate
// use the widgets made there.
TForm2::TForm2(Workspace& workspace, QWidget* parent) : QWidget(parent, Qt::Window), ws(workspace) {
    setObjectName("Form2");
    hexFiles_.activeImage = kSideImage;

    HexControl = new QTabWidget(this);
    HexControl->setObjectName("HexControl");
    HexSheet = new QWidget;
    HexSheet->setObjectName("HexSheet");
    DebugSheet = new QWidget;
    DebugSheet->setObjectName("DebugSheet");
    HexControl->addTab(HexSheet, "HexSheet");
    HexControl->addTab(DebugSheet, "DebugSheet");

    BuildHexSheet();
    BuildDebugSheet();
    // The counters follow the spin edits from the start, so that a list always has the
    // geometry the window shows.
    hexLineLength = LineLengthSpin->value();
    // The spin edits got their starting values before their signals were connected, so no handler
    // has run yet and the counters are read here once.
    hexLineCount = NumLinesSpin->value();

    // Left: the chunk names, the found positions and the search controls below them; right:
    // the pages, which take all the room the window gains.
    auto* lists = new QHBoxLayout;
    lists->setSpacing(4);
    lists->addWidget(IdentifierBox);
    lists->addWidget(FoundBox);
    auto* left = new QVBoxLayout;
    left->addLayout(lists, 1);
    left->addWidget(SearchGroup);
    auto* leftPane = new QWidget(this);
    leftPane->setObjectName("SearchPane");
    leftPane->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    // The fixed width keeps the search side at 240 pixels; with the stretch of 1 on HexControl
    // below, a wider window gives its extra room to the pages.
    leftPane->setFixedWidth(240);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(leftPane);
    layout->addWidget(HexControl, 1);

    resize(900, 640);
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::BuildHexSheet() {
    IdentifierBox = new QListWidget(this);
    IdentifierBox->setObjectName("IdentifierBox");
    // The rows are added in the order of the array, so a row number is also an index into it.
    // IdentifierBoxClick relies on this when it compares the row with kBigStatisticsEntry.
    for (std::string_view entry : kIdentifierBoxEntries)
        IdentifierBox->addItem(ToQ(entry));
    IdentifierBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    IdentifierBox->installEventFilter(this);
    connect(IdentifierBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row is worked out before the action starts and captured by value, so the action does
        // not depend on the item pointer.
        const int row = IdentifierBox->row(item);
        RunAction(this, [this, row] { IdentifierBoxClick(row); });
    });

    FoundBoxModel = new TLineListModel(this);
    FoundBox = new QListView(this);
    FoundBox->setObjectName("FoundBox");
    FoundBox->setModel(FoundBoxModel);
    // With uniform sizes the view measures one row and takes it for the others, which keeps long
    // lists quick to lay out.
    FoundBox->setUniformItemSizes(true);
    FoundBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FoundBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    FoundBox->installEventFilter(this);
    connect(FoundBox, &QListView::clicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        RunAction(this, [this, row] { FoundBoxClick(row); });
    });

    SearchGroup = new QGroupBox(this);
    SearchGroup->setObjectName("SearchGroup");
    // Its caption is the text being searched, not merely a display: SearchText reads it back, and
    // both the name list and AdrEdit put their text here before a search.
    SearchPanel = new TPanel("SearchPanel", SearchGroup, 200);
    SearchPanel->setToolTip("String to search");
    AdrEdit = new QLineEdit(SearchGroup);
    AdrEdit->setObjectName("AdrEdit");
    AdrEdit->setToolTip(tr("Text to search"));
    AdrEdit->setPlaceholderText("Text");
    Button1 = MakeButton("Button1", "?", 0, SearchGroup);
    SearchEdit = new QLineEdit(SearchGroup);
    SearchEdit->setObjectName("SearchEdit");
    SearchEdit->setToolTip(tr("Start position of the hex list (decimal)"));
    SearchEdit->setPlaceholderText("Position");
    SearchButton = MakeButton("SearchButton", "?", 0, SearchGroup);
    for (QPushButton* b : {Button1, SearchButton})
        b->setFixedWidth(32);
    TextCheckBox = new QCheckBox("Title only", SearchGroup);
    TextCheckBox->setObjectName("TextCheckBox");
    WithTextCheckBox = new QCheckBox("With text", SearchGroup);
    WithTextCheckBox->setObjectName("WithTextCheckBox");
    WidthLabel = MakeLabel("WidthLabel", "WidthLabel", SearchGroup);
    LineLengthSpin = MakeSpin("LineLengthSpin", 8, 512, 36, SearchGroup);
    HeightLabel = MakeLabel("HeightLabel", "HeightLabel", SearchGroup);
    NumLinesSpin = MakeSpin("NumLinesSpin", 0, std::numeric_limits<int>::max(), 36, SearchGroup);
    PaddingLabel = MakeLabel("PaddingLabel", "Padding:", SearchGroup);
    // The lower bound is the negated maximum, not the smallest int, so a padding value can change
    // its sign without overflow.
    PaddingSpin = MakeSpin("PaddingSpin", -std::numeric_limits<int>::max(),
                           std::numeric_limits<int>::max(), 0, SearchGroup);
    RadioButton1 = new QRadioButton("Anlagen.Addon", SearchGroup);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("File:", SearchGroup);
    RadioButton2->setObjectName("RadioButton2");
    SearchFilePanel = new TPanel("SearchFilePanel", SearchGroup, 130);
    SearchFilePanel->SetAlignment(Qt::AlignLeft);
    SearchFilePanel->SetClickable(true);
    SearchFilePanel->setToolTip(tr("Choose a file to look into"));

    auto* g = new QGridLayout(SearchGroup);
    g->setContentsMargins(6, 6, 6, 6);
    g->setVerticalSpacing(4);
    g->addWidget(SearchPanel, 0, 0, 1, 3);
    g->addWidget(AdrEdit, 1, 0, 1, 2);
    g->addWidget(Button1, 1, 2);
    g->addWidget(SearchEdit, 2, 0, 1, 2);
    g->addWidget(SearchButton, 2, 2);
    g->addWidget(TextCheckBox, 3, 0);
    g->addWidget(WithTextCheckBox, 3, 1, 1, 2);
    g->addWidget(WidthLabel, 4, 0);
    g->addWidget(LineLengthSpin, 4, 1, 1, 2);
    g->addWidget(HeightLabel, 5, 0);
    g->addWidget(NumLinesSpin, 5, 1, 1, 2);
    g->addWidget(PaddingLabel, 6, 0);
    g->addWidget(PaddingSpin, 6, 1, 1, 2);
    g->addWidget(RadioButton1, 7, 0, 1, 3);
    g->addWidget(RadioButton2, 8, 0);
    g->addWidget(SearchFilePanel, 8, 1, 1, 2);
    g->setColumnStretch(1, 1);

    ListMemoModel = new TLineListModel(this);
    ListMemo = new QListView(HexSheet);
    ListMemo->setObjectName("ListMemo");
    ListMemo->setModel(ListMemoModel);
    ListMemo->setUniformItemSizes(true);
    ListMemo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListMemo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListMemo->setTextElideMode(Qt::ElideNone);
    ListMemo->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListMemo->setFont(FixedFont(12));
    {
        // The character cell is measured from the list's own font, so the font has to be set
        // before this block.
        const QFontMetrics m(ListMemo->font());
        ListMemoModel->SetCharCell(QSize(m.horizontalAdvance('0'), m.height()));
    }
    ListMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    ListMemo->setToolTip(tr("Right click: save the list as a text file"));
    auto* copy = new QAction(ListMemo);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while ListMemo itself has the focus, so copying inside the line
    // edits is left to them.
    copy->setShortcutContext(Qt::WidgetShortcut);
    ListMemo->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] { CopyListLines(); });
    ListInfoLabel = MakeLabel("ListInfoLabel", "", HexSheet);
    auto* hexLayout = new QVBoxLayout(HexSheet);
    hexLayout->setContentsMargins(4, 4, 4, 4);
    hexLayout->addWidget(ListMemo, 1);
    hexLayout->addWidget(ListInfoLabel);

    ConnectAction(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ConnectAction(AdrEdit, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    ConnectAction(SearchButton, &QPushButton::clicked, this, [this] { SearchButtonClick(); });
    ConnectAction(SearchEdit, &QLineEdit::returnPressed, this, [this] { SearchButtonClick(); });
    ConnectAction(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    ConnectAction(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    ConnectAction(SearchFilePanel, &TPanel::clicked, this, [this] { SearchFilePanelClick(); });
    ConnectAction(ListMemo, &QListView::customContextMenuRequested, this,
                  [this] { ListMemoMouseUp(); });
    ConnectAction(LineLengthSpin, &QSpinBox::valueChanged, this,
                  [this] { LineLengthSpinChange(); });
    ConnectAction(NumLinesSpin, &QSpinBox::valueChanged, this, [this] { NumLinesSpinChange(); });
    // The padding is not stored by this handler, which rereads the line count. ShowHexDump and
    // FormOf take the padding straight from PaddingSpin when a listing starts.
    ConnectAction(PaddingSpin, &QSpinBox::valueChanged, this, [this] { NumLinesSpinChange(); });
}

// Builds the log and its buttons. Lines enter the log only through AppendMemoLines, as the memo is
// read-only for the user, and no undo history is kept for it.
void TForm2::BuildDebugSheet() {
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
    // The log follows its newest line as long as the user has not scrolled away from the end.
    QScrollBar* bar = DebugMemo->verticalScrollBar();
    // Scrolling up makes value smaller than the maximum and stops the following; scrolling back to
    // the end resumes it.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followDebug_ = value >= bar->maximum(); });
    // New lines raise the maximum but leave the value as it was, so followDebug_ still tells
    // whether the view stood at the end before they came. In that case the bar is moved to the new
    // end.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (followDebug_)
            bar->setValue(max);
    });

    ClrDebugMemoButton = new QPushButton(DebugSheet);
    ClrDebugMemoButton->setObjectName("ClrDebugMemoButton");
    DebugCheck = new QCheckBox(DebugSheet);
    DebugCheck->setObjectName("DebugCheck");
    ClrDebugMemoButton1 = MakeButton("ClrDebugMemoButton1", "Test Highofsets", 0, DebugSheet);
    ClrDebugMemoButton2 = MakeButton("ClrDebugMemoButton2", "Test Lowofsets", 1, DebugSheet);
    ShowEffectListButton = MakeButton("ShowEffectListButton", "Show EffectList", 1, DebugSheet);
    ShowEffectListButton1 = MakeButton("ShowEffectListButton1", "Show BSH_list", 2, DebugSheet);
    TestItem = MakeSpin("TestItem", 20, 3996, 581, DebugSheet);
    TestItem->setToolTip(tr("ID of the item the two tests work on"));
    TestSave = MakeButton("TestSave", "TestSave", 0, DebugSheet);
    TestSave->setToolTip(tr("Writes the item's pictures as PNG files"));
    TestExtract = MakeButton("TestExtract", "TestExtract", 1, DebugSheet);
    TestExtract->setToolTip(tr("Writes the item back in container form as a test file"));

    // The log's own controls and the list buttons on the left, the tests on the right.
    auto* buttons = new QGridLayout;
    buttons->addWidget(ClrDebugMemoButton, 0, 0);
    buttons->addWidget(DebugCheck, 0, 1);
    buttons->addWidget(ClrDebugMemoButton1, 1, 0);
    buttons->addWidget(ClrDebugMemoButton2, 1, 1);
    buttons->addWidget(ShowEffectListButton, 2, 0);
    buttons->addWidget(ShowEffectListButton1, 2, 1);
    buttons->setColumnStretch(2, 1);
    buttons->addWidget(TestItem, 0, 3);
    buttons->addWidget(TestSave, 1, 3);
    buttons->addWidget(TestExtract, 2, 3);
    auto* debugLayout = new QVBoxLayout(DebugSheet);
    debugLayout->setContentsMargins(4, 4, 4, 4);
    debugLayout->addWidget(DebugMemo, 1);
    debugLayout->addLayout(buttons);

    ConnectAction(ClrDebugMemoButton, &QPushButton::clicked, this,
                  [this] { ClrDebugMemoButtonClick(); });
    // The button is captured by value and its tag is read at the click, so the two buttons share a
    // handler that learns from the tag which list is wanted.
    for (QPushButton* b : {ClrDebugMemoButton1, ClrDebugMemoButton2})
        ConnectAction(b, &QPushButton::clicked, this,
                      [this, b] { ClrDebugMemoButton1Click(Tag(b)); });
    ConnectAction(ShowEffectListButton, &QPushButton::clicked, this,
                  [this] { ShowEffectListButtonClick(); });
    ConnectAction(ShowEffectListButton1, &QPushButton::clicked, this,
                  [this] { ShowEffectListButton1Click(); });
    for (QPushButton* b : {TestSave, TestExtract})
        ConnectAction(b, &QPushButton::clicked, this, [this, b] { TestSaveClick(Tag(b)); });
}

// Fills in the captions that come from the program's text lists. It runs as an action like the
// click handlers, and it needs both sheets built, since it writes to their labels and buttons.
void TForm2::FormCreate() {
    RunAction(this, [this] {
        const TTextLists& t = ws.texts;
        setWindowTitle(ToQ(t.Main(121)));
        SetControlCaption(HexSheet, ToQ(t.Main(176)));
        SetControlCaption(DebugSheet, ToQ(t.Main(171)));
        ClrDebugMemoButton->setText(ToQ(t.Main(173)));
        DebugCheck->setText(ToQ(t.Main(172)));
        WidthLabel->setText(ToQ(t.Main(122)));
        HeightLabel->setText(ToQ(t.Main(123)));
    });
}

// Installed on IdentifierBox and FoundBox. Returning true consumes the key, so the list does not
// handle it as well; without a current entry, and for other keys, the event goes on as usual.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Return on a list entry does what a click does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == IdentifierBox && IdentifierBox->currentRow() >= 0) {
                const int row = IdentifierBox->currentRow();
                RunAction(this, [this, row] { IdentifierBoxClick(row); });
                return true;
            }
            if (watched == FoundBox && FoundBox->currentIndex().isValid()) {
                const int row = FoundBox->currentIndex().row();
                RunAction(this, [this, row] { FoundBoxClick(row); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The debug log -----------------------------------------------------------------------

void TForm2::AddDebugLine(std::string_view text) {
    AppendMemoLines(DebugMemo, ToQ(text));
}

void TForm2::AddDebugText(const QString& text) {
    AppendMemoLines(DebugMemo, text);
}

// Joins the lines and adds them in one edit, which is much cheaper than an edit per line for a
// long list. An empty input returns early, because appending an empty text would still add an
// empty line.
void TForm2::AddDebugLines(const TextList& lines) {
    if (lines.empty())
        return;
    std::string text;
    for (const std::string& line : lines) {
        // The separator depends on the line's position, not only on the text so far, so an empty
        // first line is kept: the lines "" and "a" give "\na".
        if (!text.empty() || &line != &lines.front())
            text += '\n';
        text += line;
    }
    AppendMemoLines(DebugMemo, ToQ(text));
}

void TForm2::ClrDebugMemoButtonClick() {
    DebugMemo->clear();
    // Clearing also takes up the following again, even if the user had scrolled away from the end
    // before.
    followDebug_ = true;
}

QStringList TForm2::DebugLines() const {
    return DocumentLines(DebugMemo->document());
}

QStringList TForm2::ListLines() const {
    QStringList lines;
    for (int r = 0; r < ListMemoModel->rowCount(); ++r)
        lines << ToQ(ListMemoModel->Line(r));
    return lines;
}

// Copies the selected rows in list order, with a line feed after each. The selection model does
// not promise sorted rows, so they are sorted by row number first. With nothing selected the
// clipboard keeps its content.
void TForm2::CopyListLines() const {
    QModelIndexList rows = ListMemo->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::string text;
    for (const QModelIndex& index : rows) {
        text.append(ListMemoModel->Line(index.row()));
        text += '\n';
    }
    if (!text.empty())
        QGuiApplication::clipboard()->setText(ToQ(text));
}

QStringList TForm2::FoundLines() const {
    QStringList lines;
    for (int r = 0; r < FoundBoxModel->rowCount(); ++r)
        lines << ToQ(FoundBoxModel->Line(r));
    return lines;
}

// --- Search and listings -----------------------------------------------------------------

void TForm2::SetHexAddress(const QString& text) {
    SearchEdit->setText(text);
}

// Gives the text last taken over for a search. What is being typed in AdrEdit does not count until
// Button1Click puts it into the caption.
std::string TForm2::SearchText() const {
    return ToUtf8(SearchPanel->Caption());
}

// Gives a view of the bytes to look into, without copying them: the container when activeImage_ is
// 0, otherwise the chosen file. The view is valid only as long as that image's buffer stays in
// place, so callers take it anew for each listing.
std::span<const uint8_t> TForm2::ActiveData() const {
    const TFileImage& img =
        activeImage_ == 0 ? ws.files.containerImage() : hexFiles_.images[kSideImage];
    const int64_t loaded = activeImage_ == 0 ? ws.files.containerSize : hexFiles_.loadedSize;
    // The condition reads as (container or file loaded) ? loaded : 0, so a file that is not loaded
    // gives an empty span. The clamp keeps the span inside the buffer: a loaded size of 500 with
    // an image of 400 bytes gives 400, and a negative size gives 0.
    const auto size = static_cast<size_t>(std::clamp<int64_t>(
        activeImage_ == 0 || fileLoaded_ ? loaded : 0, 0, static_cast<int64_t>(img.Length())));
    return {img.Data(), size};
}

// Called by the sink from inside a running listing. It creates the dialog at the first report,
// moves its bar and leaves the listing by throwing TListingCancelled when the user or the host
// wants it stopped.
void TForm2::ListingProgress(int64_t done, int64_t total) {
    if (!progress_) {
        progress_ = new QProgressDialog(this);
        progress_->setObjectName("ListProgress");
        progress_->setWindowTitle(windowTitle());
        progress_->setLabelText("Liste wird erstellt …");
        progress_->setCancelButtonText("Abbrechen");
        progress_->setWindowModality(Qt::ApplicationModal);
        // Closing and resetting by itself are switched off, so reaching the last step neither
        // hides the dialog nor clears its cancelled state. RunListing takes it away when the
        // listing is over.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setRange(0, kProgressSteps);
        progress_->setMinimumDuration(progressDelayMs);
        // Setting the minimum starts the delay after which the dialog may appear.
        progress_->setValue(0);
    }
    const auto cancelled = [this] {
        return progress_->wasCanceled() || ws.Host().CancelRequested();
    };
    // Asked before the bar moves, for a request that is already there, and again afterwards,
    // because setValue may have handled the click on the cancel button.
    if (cancelled())
        throw TListingCancelled{};
    // Once the dialog shows, setting its value lets it take events, among them its cancel.
    const int64_t step = total > 0 ? done * kProgressSteps / total : 0;
    // Step 0 is the minimum and would start the delay again, so reports begin at 1. With done 50
    // of total 200 the step is 250 of 1000; a total of 0 gives step 1.
    progress_->setValue(static_cast<int>(std::clamp<int64_t>(step, 1, kProgressSteps)));
    if (cancelled())
        throw TListingCancelled{};
}

// Runs one listing into the chosen list. The old lines are cleared first and the new ones are
// collected in the sink, reaching the model in one go at the end. A cancel ends here and counts as
// a normal return; other exceptions are passed on to the caller after the lines made so far have
// been shown.
void TForm2::RunListing(Target target, const std::function<void(TLineSink&)>& listing) {
    TListingSink sink(*this);
    bool cancelled = false;
    // The lines made so far are shown whatever way the listing ends.
    auto show = [&] {
        // The dialog exists only if the listing reported progress. It is dropped after each
        // listing, since a cancelled one would stop the next listing at its first report;
        // deleteLater leaves its removal to the event loop.
        if (progress_) {
            progress_->hide();
            progress_->deleteLater();
            progress_ = nullptr;
        }
        (target == Target::FoundBox ? FoundBoxModel : ListMemoModel)->AppendLines(sink.Text());
        QString info = QString("%1 Zeilen").arg(sink.Lines());
        if (cancelled)
            info += " – abgebrochen";
        // The label belongs to ListMemo, so a search into FoundBox leaves its text alone unless
        // the search was cancelled, which would not be seen otherwise.
        if (target == Target::ListMemo || cancelled)
            ListInfoLabel->setText(info);
    };
    (target == Target::FoundBox ? FoundBoxModel : ListMemoModel)->Clear();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        listing(sink);
    } catch (const TListingCancelled&) {
        cancelled = true;
    } catch (...) {
        // The override cursor is a stack, so each way out has to take off exactly the one set
        // above; otherwise the busy cursor would stay.
        QApplication::restoreOverrideCursor();
        show();
        throw;
    }
    QApplication::restoreOverrideCursor();
    show();
}

// Lists the active bytes from hexStart on with the geometry in the counters. The callers set
// hexStart beforehand.
void TForm2::ShowHexDump() {
    THexDumpParams params;
    params.hexStart = hexStart;
    params.hexLineLength = hexLineLength;
    params.hexLineCount = hexLineCount;
    params.padding = PaddingSpin->value();
    const auto data = ActiveData();
    // The member function hides the free function of the same name, so gw:: is needed to reach the
    // one that makes the lines.
    RunListing(Target::ListMemo, [&](TLineSink& sink) { gw::ShowHexDump(data, params, sink); });
}

void TForm2::ListOccurrences() {
    const std::string text = SearchText();
    const auto data = ActiveData();
    RunListing(Target::FoundBox, [&](TLineSink& sink) { gw::ListOccurrences(data, text, sink); });
}

// Does nothing while the container is marked busy, because the listing reads both its bytes and
// AnlagenGrid. IdentifierBoxClick calls it only when the container is the active image.
void TForm2::ShowBigStatistics() {
    if (ws.container.containerBusy)
        return;
    const auto data = ActiveData();
    RunListing(Target::ListMemo, [&](TLineSink& sink) {
        gw::ShowBigStatistics(data, ws.container.AnlagenGrid, sink);
    });
}

namespace {
// Takes the settings from the widgets once, before the listing starts, for the two occurrence
// listings.
TOccurrenceForm FormOf(const TForm2& f) {
    TOccurrenceForm form;
    form.titleOnly = f.TextCheckBox->isChecked();
    form.withText = f.WithTextCheckBox->isChecked();
    form.lineLength = f.LineLengthSpin->value();
    form.padding = f.PaddingSpin->value();
    return form;
}
}  // namespace

// The detailed listing for the container, reached from the count line of FoundBox. Besides the
// busy check, a text shorter than kMinItemSearchText is ignored and the list stays as it was.
void TForm2::ShowItemOccurrences() {
    const std::string text = SearchText();
    if (ws.container.containerBusy || text.size() < kMinItemSearchText)
        return;
    const auto data = ActiveData();
    const TOccurrenceForm form = FormOf(*this);
    RunListing(Target::ListMemo, [&](TLineSink& sink) {
        gw::ShowItemOccurrences(data, ws.container.AnlagenGrid, ws.container.itemList, text, form,
                                sink);
    });
}

// The counterpart for a chosen file. It has a minimum length of its own and needs neither the grid
// nor the busy check, since it reads nothing of the container's state.
void TForm2::ShowFileOccurrences() {
    const std::string text = SearchText();
    if (text.size() < kMinFileSearchText)
        return;
    const auto data = ActiveData();
    const TOccurrenceForm form = FormOf(*this);
    RunListing(Target::ListMemo,
               [&](TLineSink& sink) { gw::ShowFileOccurrences(data, text, form, sink); });
}

void TForm2::IdentifierBoxClick(int row) {
    if (row < 0 || row >= IdentifierBox->count())
        return;
    // The overview describes container items, so the last entry has its special meaning only
    // there. With a file active it is searched as text like the other entries.
    if (activeImage_ == 0 && row == kBigStatisticsEntry)
        return ShowBigStatistics();
    SearchPanel->SetCaption(IdentifierBox->item(row)->text());
    ListOccurrences();
}

void TForm2::Button1Click() {
    const QString text = AdrEdit->text();
    // A text of fewer than two characters starts no search and leaves the caption and FoundBox
    // unchanged. This also keeps an empty text away from the search, which does not allow one.
    if (text.size() < 2)
        return;
    SearchPanel->SetCaption(text);
    ListOccurrences();
}

// The last row is taken as the count line and opens the detailed listing; the rows before it are
// positions and open a hex dump there. With 4 rows, rows 0 to 2 are positions and row 3 is the
// count.
void TForm2::FoundBoxClick(int row) {
    const int count = FoundBoxModel->rowCount();
    if (row < 0 || row >= count)
        return;
    if (row == count - 1) {
        // The count line.
        if (activeImage_ == 0)
            ShowItemOccurrences();
        else
            ShowFileOccurrences();
        return;
    }
    const std::string entry(FoundBoxModel->Line(row));
    // The position is also put into SearchEdit, so that SearchButton repeats the dump from the
    // same place, for example after the line length was changed.
    SetHexAddress(ToQ(entry));
    ListMemoModel->Clear();
    hexStart = HexStartFromText(entry);
    ShowHexDump();
}

// Starts a dump at the position typed in SearchEdit. ChooseFile calls it too, after writing "0"
// there, to show a new file from its beginning.
void TForm2::SearchButtonClick() {
    hexStart = HexStartFromText(ToUtf8(SearchEdit->text().trimmed()));
    ListMemoModel->Clear();
    hexLineLength = LineLengthSpin->value();
    ShowHexDump();
}

void TForm2::LineLengthSpinChange() {
    hexLineLength = LineLengthSpin->value();
}

void TForm2::NumLinesSpinChange() {
    hexLineCount = NumLinesSpin->value();
}

// Switches back to the container but leaves the file loaded, so RadioButton2Click can return to it
// without asking again.
void TForm2::RadioButton1Click() {
    activeImage_ = 0;
    RadioButton1->setChecked(true);
}

void TForm2::ShowFileChoice() {
    // A radio button that is checked in its group cannot be unchecked directly; checking the other
    // one does that. With both calls the pair ends up right whichever is active, and setChecked
    // does not emit clicked, so the handlers are not run again.
    RadioButton1->setChecked(activeImage_ == 0);
    RadioButton2->setChecked(activeImage_ != 0);
    SearchFilePanel->SetCaption(fileLoaded_ ? QFileInfo(fileName_).fileName() : QString());
    SearchFilePanel->setToolTip(fileLoaded_ ? fileName_ : tr("Choose a file to look into"));
}

void TForm2::RadioButton2Click() {
    // Back to the file chosen before; without one, choosing it is the only way to "File:".
    if (fileLoaded_) {
        activeImage_ = 2;
        ShowFileChoice();
        return;
    }
    // The click has already checked "File:", though no file is there yet. The buttons are set back
    // to the active image first, so that leaving the dialog without a choice shows the container
    // as selected.
    ShowFileChoice();
    SearchFilePanelClick();
}

// The dialog is made at its first use and then kept, with the window as its owner, so it remembers
// its settings between calls.
QFileDialog& TForm2::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = new QFileDialog(this);
        openDialog_->setObjectName("OpenDialog1");
        openDialog_->setFileMode(QFileDialog::ExistingFile);
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    }
    return *openDialog_;
}

QFileDialog& TForm2::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(this);
        saveDialog_->setObjectName("SaveDialog1");
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setNameFilter("Textfiles (*.txt)");
        saveDialog_->setDefaultSuffix("txt");
    }
    return *saveDialog_;
}

void TForm2::SearchFilePanelClick() {
    QFileDialog& dialog = OpenDialog();
    // The dialog starts in the folder of the file loaded last, or else in the program's folder if
    // that is known.
    if (fileLoaded_)
        dialog.setDirectory(QFileInfo(fileName_).absolutePath());
    else if (!ws.settings.programDir.empty())
        dialog.setDirectory(ToQ(ws.settings.programDir));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        ChooseFile(files.first());
}

// Loads a file into the side image and shows it from position 0. Returns false when the load
// fails, with the container active; an exception from the load leaves the same state.
bool TForm2::ChooseFile(const QString& fileName) {
    // A failed load leaves no stale bytes shown under the new name: the container is shown
    // again.
    fileLoaded_ = false;
    activeImage_ = 0;
    fileName_.clear();
    // Its destructor brings the buttons, the caption and the tooltip in line with the state on
    // each way out, including an exception. It is declared before the load so that it covers a
    // failure there.
    struct Restore {
        TForm2& f;
        ~Restore() { f.ShowFileChoice(); }
    } restore{*this};
    if (!LoadFileImage(hexFiles_, ws.Host(), ws.texts, PathFromUtf8(ToUtf8(fileName))))
        return false;
    // The state changes only after the load has succeeded. ActiveData needs fileLoaded_ and
    // activeImage_ both set before SearchButtonClick, or the dump would show the container.
    fileLoaded_ = true;
    fileName_ = fileName;
    activeImage_ = 2;
    ShowFileChoice();
    SearchEdit->setText("0");
    SearchButtonClick();
    return true;
}

void TForm2::ListMemoMouseUp() {
    QFileDialog& dialog = SaveDialog();
    dialog.selectFile("List.txt");
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        SaveListTo(files.first());
}

// Writes the list with CR LF line ends. The list has bare line feeds, so a CR goes before each,
// and the reserve allows one extra byte per row: "ab\ncd\n" has 6 bytes and 2 rows and becomes 8
// bytes.
void TForm2::SaveListTo(const QString& fileName) {
    const std::string& lines = ListMemoModel->Text();
    std::string text;
    text.reserve(lines.size() + static_cast<size_t>(ListMemoModel->rowCount()));
    for (const char c : lines) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    WriteFileAtomically(PathFromUtf8(ToUtf8(fileName)), text);
}

// --- The debug page's buttons -----------------------------------------------------------

void TForm2::ClrDebugMemoButton1Click(int tag) {
    ClrDebugMemoButtonClick();
    const auto zoom = static_cast<size_t>(BlockRefZoomForTag(tag));
    AddDebugLines(BlockRefLines(ws.container.BlockRefList[zoom]));
}

void TForm2::ShowEffectListButtonClick() {
    AddDebugLines(EffectListLines(ws.graphics.EffectList));
}

void TForm2::ShowEffectListButton1Click() {
    AddDebugLines(BshListLines(ws.graphics.BshList));
}

// Serves both test buttons for the item ID in TestItem: tag 1 selects the item and calls the
// testSaveItem hook, the other tag renders it. Nothing happens while the container is busy.
void TForm2::TestSaveClick(int tag) {
    if (ws.container.containerBusy)
        return;
    const int32_t id = TestItem->value();
    if (tag == 1) {
        if (!SelectTestItem(ws, id))
            return;
        // The hook has to be set from outside the window; if it is not, the user gets an error
        // message in place of a call to an empty function.
        if (!testSaveItem)
            throw GildwerkError("The test save is not available in this build.");
        testSaveItem();
        return;
    }
    // The palette page shows the table chosen, also when the rendering fails.
    try {
        TestRenderItem(ws, id);
    } catch (...) {
        emit ColourTableChanged();
        throw;
    }
    emit ColourTableChanged();
}

}  // namespace gw
