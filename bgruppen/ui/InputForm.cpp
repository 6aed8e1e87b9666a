/*
 * Keeps the controls of three kinds of input in one dialog and shows the set that the current use
 * needs. The caller runs one of the Setup methods, which fill the controls, switch their
 * visibility and end in Arrange, and then calls Execute, which blocks until the dialog is left. OK
 * copies the controls into result, hidden ones included, so the caller should read just the fields
 * that belong to its use. Controls that a setup doesn't touch keep their content from the use
 * before, because the same instance serves again.
 */
#include "bgruppen/ui/InputForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "session/Workspace.h"
#include "ui/Controls.h"

namespace gw {

namespace {

// Climate bits of the check boxes of one group box, in box order.
constexpr std::array<int, 6> kClimateBits{kPolar, kNord, kTundra, kSteppe, kPraerie, kDschungel};
// Runs parallel to kClimateBits: both arrays are read with the same index, so reordering one alone
// would put a caption on the wrong bit.
constexpr std::array<const char*, 6> kClimateCaptions{"Polar",  "Nord",   "Tundra",
                                                      "Steppe", "Prärie", "Dschungel"};

QLabel* Label(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// QString::number ignores the locale, so 12500 appears without a group separator.
QString Number(int32_t value) {
    return QString::number(value);
}

}  // namespace

// The workspace is held by reference and must outlive the dialog.
TInputForm::TInputForm(Workspace& workspace, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ws(workspace) {
    setObjectName("InputForm");
    setWindowTitle("Neuen Wert eingeben");
    setModal(true);
    setFixedSize(278, 225);

    // Arrange places the controls.
    WertLabel1 = Label(this, "WertLabel1", "Neuer Wert:", Qt::AlignRight);
    WertEdit1 = Edit(this, "WertEdit1");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    WertLabel1a = Label(this, "WertLabel1a", "-1=keineBoni", Qt::AlignHCenter);

    // firstBox is the slot of the group's first box in CheckBoxes, while the object names count
    // from one: firstBox 6 with i = 2 fills slot 8 with CheckBox9 and gives it kClimateBits[2].
    auto group = [this](const char* name, int firstBox) {
        auto* box = new QGroupBox(this);
        box->setObjectName(name);
        for (int i = 0; i < 6; ++i) {
            auto* check = new QCheckBox(kClimateCaptions[static_cast<size_t>(i)], box);
            check->setObjectName(QString("CheckBox%1").arg(firstBox + i + 1));
            // The bit travels with the box as its tag, so ClimateMask and SetClimateMask need no
            // table of their own.
            SetTag(check, kClimateBits[static_cast<size_t>(i)]);
            CheckBoxes[static_cast<size_t>(firstBox + i)] = check;
        }
        return box;
    };
    InselGroup1 = group("InselGroup1", 0);
    WertLabel2 = Label(this, "WertLabel2", "Zusätzlicher Bonus (0=kein):", Qt::AlignRight);
    WertEdit2 = Edit(this, "WertEdit2");
    InselGroup2 = group("InselGroup2", 6);
    WertLabel3 = Label(this, "WertLabel3", "Zusätzlicher Bonus (0=kein):", Qt::AlignRight);
    WertEdit3 = Edit(this, "WertEdit3");

    OkBitBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "ok", this);
    OkBitBtn->setObjectName("OkBitBtn");
    OkBitBtn->setDefault(true);
    OkBitBtn->setAutoDefault(true);
    CancelBitBtn =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    CancelBitBtn->setObjectName("CancelBitBtn");
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Cancel would
    // take over the Enter key from ok as soon as it had the focus.
    CancelBitBtn->setAutoDefault(false);

    connect(OkBitBtn, &QPushButton::clicked, this, &TInputForm::OkBitBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    // This signal also fires when SetupListInput changes the current row, not just on a user's
    // click.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TInputForm::ListBox1Click);

    // Has to follow the creation of the controls, since it dereferences them.
    Arrange();

    // Each call puts its second widget behind its first, so the pairs must be given in this order
    // to form one chain.
    setTabOrder(WertEdit1, ListBox1);
    setTabOrder(ListBox1, WertEdit2);
    setTabOrder(WertEdit2, WertEdit3);
    setTabOrder(WertEdit3, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);
}

// Measures the current texts and list rows, so a setup must fill and hide or show its controls
// before calling it. Hidden labels count as zero, but the check boxes and the list claim their
// width even while hidden.
void TInputForm::Arrange() {
    // The design positions in a client area of 278 x 225 pixels; a larger font widens the label
    // column, the check boxes and the list so that every caption and name stays whole. The
    // right-aligned labels reach further left than their nominal 170 pixels for the same reason.
    auto textWidth = [](const QLabel* label) {
        // isHidden reports the label's own state. isVisible would be false for all labels until
        // the dialog is on screen, and their captions would go unmeasured.
        return label->isHidden() ? 0 : label->fontMetrics().horizontalAdvance(label->text()) + 4;
    };
    const int labelWidth =
        std::max({180, textWidth(WertLabel1), textWidth(WertLabel2), textWidth(WertLabel3)});
    int boxWidth = 86;
    for (const QCheckBox* box : CheckBoxes)
        boxWidth = std::max(boxWidth, box->sizeHint().width());
    // Matches the grid of boxes below: 8 pixels in front, three columns of boxWidth + 2, and 4
    // behind. At the minimum box width that is 8 + 3 * 88 + 4 = 276.
    const int groupWidth = std::max(272, 8 + 3 * (boxWidth + 2) + 4);
    const int editX = 2 + labelWidth + 7;
    // The list shows its longest name whole beside its scroll bar.
    const int listWidth = std::max(152, ListBox1->sizeHintForColumn(0) +
                                            ListBox1->verticalScrollBar()->sizeHint().width() +
                                            2 * ListBox1->frameWidth() + 4);
    // The widest demand wins. With the minimum widths, the edit column needs 189 + 71 + 18 = 278,
    // the groups 276 + 6 = 282 and the list 152 + 126 = 278, which makes 282.
    const int width = std::max({278, editX + 71 + 18, groupWidth + 6, listWidth + 2 * 63});

    WertLabel1->setGeometry(2, 10, labelWidth, 19);
    WertEdit1->setGeometry(editX, 8, 71, 23);
    // The list covers y 32 to 184, where the note, the groups and the second and third value rows
    // also lie. The setups therefore must not leave it visible together with any of these.
    ListBox1->setGeometry((width - listWidth) / 2 - 1, 32, listWidth, 152);
    const int noteWidth = std::max(175, textWidth(WertLabel1a));
    WertLabel1a->setGeometry((width - noteWidth) / 2, 40, noteWidth, 19);
    WertLabel2->setGeometry(2, 98, labelWidth, 19);
    WertEdit2->setGeometry(editX, 96, 71, 23);
    WertLabel3->setGeometry(2, 162, labelWidth, 19);
    WertEdit3->setGeometry(editX, 160, 71, 23);
    InselGroup1->setGeometry(0, 32, groupWidth, 56);
    InselGroup2->setGeometry(4, 128, groupWidth, 56);
    // Positions are relative to the group box that owns the check box. For i = 10 the column is 1
    // and the row is 10 % 6 / 3 = 1, so at the minimum box width it sits at x = 96, y = 29.
    for (int i = 0; i < 12; ++i)
        CheckBoxes[static_cast<size_t>(i)]->setGeometry(8 + (i % 3) * (boxWidth + 2),
                                                        6 + (i % 6 / 3) * 23, boxWidth, 21);
    OkBitBtn->setGeometry(32, 192, 100, 30);
    CancelBitBtn->setGeometry(width - 118, 192, 100, 30);
    setFixedSize(width, 225);
}

void TInputForm::SetInputCaption() {
    setWindowTitle(ToQ(ws.texts.Main(431)));
}

// SetupListInput leaves the text of WertEdit1 alone, so its value comes from here; the bonus and
// triple setups overwrite it.
void TInputForm::SetInputText(const std::string& text) {
    WertEdit1->setText(ToQ(text));
}

// With hideList the last two arguments are not read, and the list keeps its earlier rows and
// selection out of sight.
void TInputForm::SetupListInput(bool hideList, bool hideEdit, int listKind, int itemIndex) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             WertLabel2, WertLabel1a, WertEdit2, WertLabel3, WertEdit3, InselGroup1, InselGroup2})
        w->hide();
    WertLabel1->setText(ToQ(ws.texts.Main(433)));
    WertEdit1->setVisible(!hideEdit);
    if (hideList) {
        ListBox1->hide();
        Arrange();
        return;
    }
    ListBox1->clear();
    for (const std::string& item : InputListItems(ws.ForBGruppen(), listKind))
        ListBox1->addItem(ToQ(item));
    // An index outside the list selects nothing.
    ListBox1->setCurrentRow(itemIndex >= 0 && itemIndex < ListBox1->count() ? itemIndex : -1);
    if (QListWidgetItem* item = ListBox1->currentItem())
        ListBox1->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    ListBox1->show();
    Arrange();
}

// Bits of a mask that belong to none of the six climates have no box, so they are missing from the
// mask that OK returns.
void TInputForm::SetupBonusInput(int32_t bonus1, int32_t bonus2, int mask1, int mask2) {
    WertLabel1->setText(ToQ(ws.texts.Main(434)));
    WertLabel2->setText(ToQ(ws.texts.Main(435)));
    WertEdit1->setText(Number(bonus1));
    WertEdit2->setText(Number(bonus2));
    SetClimateMask(0, mask1);
    SetClimateMask(6, mask2);
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, WertLabel3, WertEdit3, WertLabel1a})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{WertLabel2, WertEdit1, WertEdit2, InselGroup1,
                                                      InselGroup2})
        w->show();
    Arrange();
}

// The check boxes are hidden but not cleared, so the masks in result carry no meaning for this
// use.
void TInputForm::SetupTripleInput(int32_t first, int32_t second, int32_t third) {
    WertLabel1->setText(ToQ(ws.texts.Main(436)));
    WertLabel1a->setText(ToQ(ws.texts.Main(437)));
    WertLabel2->setText(ToQ(ws.texts.Main(438)));
    WertLabel3->setText(ToQ(ws.texts.Main(439)));
    for (QWidget* w : std::initializer_list<QWidget*>{WertEdit1, WertEdit2, WertEdit3, WertLabel1a,
                                                      WertLabel2, WertLabel3})
        w->show();
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, InselGroup1, InselGroup2})
        w->hide();
    WertEdit1->setText(Number(first));
    WertEdit2->setText(Number(second));
    WertEdit3->setText(Number(third));
    Arrange();
}

// Call it after a setup, because centring relies on the final size.
bool TInputForm::Execute() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The value is typed at once; a list alone takes the keys.
    QWidget* first = WertEdit1->isVisibleTo(this) ? static_cast<QWidget*>(WertEdit1) : ListBox1;
    first->setFocus();
    if (first == WertEdit1)
        WertEdit1->selectAll();
    // Cancel, Escape and the close box all end as Rejected and give false.
    return exec() == QDialog::Accepted;
}

// The texts are passed on unparsed, so empty or non-numeric input is left for the caller to
// handle.
void TInputForm::OkBitBtnClick() {
    result.Value1Text = ToUtf8(WertEdit1->text());
    result.Value2Text = ToUtf8(WertEdit2->text());
    result.Value3Text = ToUtf8(WertEdit3->text());
    result.ClimateMask1 = ClimateMask(0);
    result.ClimateMask2 = ClimateMask(6);
    const QListWidgetItem* item = ListBox1->currentItem();
    // A Ctrl-click can deselect the current row while it stays current; that counts as no choice
    // and gives -1.
    result.SelectedIndex = item && item->isSelected() ? ListBox1->row(item) : -1;
    accept();
}

// Follows the current row without waiting for OK, so SelectedIndex may have changed even after
// Cancel. OK sets it again.
void TInputForm::ListBox1Click(int row) {
    result.SelectedIndex = row;
}

// The inverse of SetClimateMask. firstBox is 0 or 6; with Nord and Steppe checked the result is
// kNord | kSteppe, with nothing checked it is 0.
int TInputForm::ClimateMask(int firstBox) const {
    int mask = 0;
    for (int i = 0; i < 6; ++i) {
        const QCheckBox* box = CheckBoxes[static_cast<size_t>(firstBox + i)];
        if (box->isChecked())
            mask |= Tag(box);
    }
    return mask;
}

// Sets or clears all six boxes, so no mark from an earlier use survives.
void TInputForm::SetClimateMask(int firstBox, int mask) {
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = CheckBoxes[static_cast<size_t>(firstBox + i)];
        box->setChecked((mask & Tag(box)) != 0);
    }
}

void TInputForm::closeEvent(QCloseEvent* event) {
    // FormClose: the one instance is hidden, never destroyed, and answers as Cancel.
    event->accept();
    // Ends the exec loop with Rejected, which makes Execute return false.
    reject();
}

}  // namespace gw
