#include "itemview/ui/ViewPage.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <functional>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/PreviewLayout.h"
#include "graphics/ui/PalettePage.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/GridView.h"

namespace gw {

namespace {

constexpr int kDetailsWidth = 512;  // the details column, left of the previews
constexpr int kCellsLeft = 520;     // previews start here (creation layout)
constexpr int kMasksLeft = 884;     // masks and point lists, right of the widest preview layout

QString Num(const char* prefix, int n) {
    return QString("%1%2").arg(prefix).arg(n);
}

// Lays out (caption, control) pairs row by row, a fixed number of pairs per row, with
// optional heading lines between them.
class PairGrid {
  public:
    PairGrid(QGridLayout* grid, int pairsPerRow) : grid_(grid), pairs_(pairsPerRow) {
        grid_->setHorizontalSpacing(4);
        grid_->setVerticalSpacing(2);
    }
    void Add(QWidget* label, QWidget* field, int span = 1) {
        if (col_ + span > pairs_)
            NewRow();
        if (label)
            grid_->addWidget(label, row_, 2 * col_);
        grid_->addWidget(field, row_, 2 * col_ + 1, 1, 2 * span - 1);
        col_ += span;
    }
    void Add(const QString& text, QWidget* field, int span = 1) {
        Add(text.isEmpty() ? nullptr : new QLabel(text), field, span);
    }
    void Heading(const QString& title) {
        NewRow();
        auto* label = new QLabel(title);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        grid_->addWidget(label, row_, 0, 1, 2 * pairs_);
        ++row_;
    }
    void NewRow() {
        if (col_ > 0)
            ++row_;
        col_ = 0;
    }
    void Finish() {
        NewRow();
        grid_->setRowStretch(row_ + 1, 1);
        grid_->setColumnStretch(2 * pairs_, 1);
    }

  private:
    QGridLayout* grid_;
    int pairs_;
    int row_ = 0;
    int col_ = 0;
};

QComboBox* NewCombo(const QString& name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumWidth(200);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    return box;
}

QPlainTextEdit* NewMemo(const QString& name, int height) {
    QPlainTextEdit* memo = MakeMemo(name, nullptr);
    memo->setMinimumHeight(height);
    return memo;
}

QWidget* Page(const QString& name, QTabWidget* tabs, const QString& caption) {
    auto* page = new QWidget;
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

QTabWidget* NewTabs(const QString& name) {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(name);
    tabs->setUsesScrollButtons(true);
    return tabs;
}

TRgba ToRgba(const QColor& c) {
    return Rgba(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                static_cast<uint8_t>(c.blue()));
}

// The item ID in column 0 of a grid row.
int32_t GridId(const std::string& text) {
    int32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, id);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw ConversionError("\"" + text + "\" is an invalid integer");
    return id;
}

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

}  // namespace

QImage ToQImage(const TRgbaImage& picture) {
    if (picture.Empty())
        return {};
    QImage out(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        const TRgba* src = picture.Row(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < picture.width; ++x)
            dst[x] = qRgba(RedOf(src[x]), GreenOf(src[x]), BlueOf(src[x]), AlphaOf(src[x]));
    }
    return out;
}

ViewPage::ViewPage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("ViewSheet");

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ViewScrollArea");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    canvas_ = new QWidget;
    canvas_->setObjectName("ViewCanvas");
    scroll_->setWidget(canvas_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    // Left column: ENTRY line, chunk pages, graphics pages.
    leftColumn_ = new QWidget(canvas_);
    leftColumn_->setObjectName("ViewDetailsColumn");
    auto* left = new QVBoxLayout(leftColumn_);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(BuildTop());

    PageControl2 = NewTabs("PageControl2");
    PageControl2->addTab(BuildHeadPage(), "HEAD");
    PageControl2->addTab(BuildProd3Page(), "PROD3");
    PageControl2->addTab(BuildVersionPage(), "Version/Prodtype");
    PageControl2->addTab(BuildColorsPage(), "Colors/Other");
    PageControl2->addTab(BuildZoomSheet(), "ZoomSheet");
    left->addWidget(PageControl2);

    PageControl3 = NewTabs("PageControl3");
    const char* groupPages[3][2] = {
        {"Normal", "NTextures"}, {"SHADOW", "STextures"}, {"Effects", "ETextures"}};
    for (int g = 0; g < 3; ++g) {
        PageControl3->addTab(BuildGroupPage(g), groupPages[g][0]);
        PageControl3->addTab(BuildTexturesPage(g), groupPages[g][1]);
    }
    PageControl3->addTab(BuildShowEffectPage(), "Show Effect");
    left->addWidget(PageControl3);
    leftColumn_->setFixedWidth(kDetailsWidth);
    leftColumn_->move(0, 0);

    // Right column: masks and point lists.
    rightColumn_ = new QWidget(canvas_);
    rightColumn_->setObjectName("ViewMasksColumn");
    auto* right = new QVBoxLayout(rightColumn_);
    right->setContentsMargins(4, 4, 4, 4);
    BuildMaskPages();
    BuildFirePages();
    right->addWidget(MasksPageControl);
    right->addWidget(FirePageControl);
    right->addStretch();
    rightColumn_->move(kMasksLeft, 0);

    // The columns have no layout of the canvas around them: a caption that changes their
    // size hint reaches the canvas as a layout request.
    canvas_->installEventFilter(this);
    UpdateCanvasSize();

    maskBoxes = TMaskBoxes(MaskColours().background);
    connect(PageControl3, &QTabWidget::currentChanged, this,
            [this] { RunAction(this, [this] { PageControl3Change(); }); });
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this] { RunAction(this, [this] { TrackBar1Change(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!RunAction(this, [this] { Timer1Timer(); }))
            StopAnimation();
    });
    for (QRadioButton* b : {Zoom0RadioButton, Zoom1RadioButton, Zoom2RadioButton})
        connect(b, &QRadioButton::clicked, this,
                [this, b] { RunAction(this, [this, b] { Zoom0RadioButtonClick(b); }); });
}

TPanel* ViewPage::NewPanel(const QString& name, int width) {
    return new TPanel(name, nullptr, width);
}

QWidget* ViewPage::BuildTop() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    PairGrid pairs(grid, 4);
    AdrLabel[1] = MakeLabel("AdrLabel1", "", nullptr);
    ObjectAdrPanel[1] = NewPanel("ObjectAdrPanel1");
    pairs.Add(AdrLabel[1], ObjectAdrPanel[1]);
    for (int i = 1; i <= 3; ++i)
        ObjectAdrEntryPanel[i] = NewPanel(Num("ObjectAdrEntryPanel", i));
    pairs.Add("Größe:", ObjectAdrEntryPanel[1]);
    pairs.Add("Integer 1:", ObjectAdrEntryPanel[2]);
    pairs.Add("ID:", ObjectAdrEntryPanel[3]);
    ErrorLabel = MakeLabel("ErrorLabel", "", nullptr);
    QPalette pal = ErrorLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    ErrorLabel->setPalette(pal);
    ErrorLabel->setWordWrap(true);
    ErrorLabel->hide();  // shown for an item with a block error
    grid->addWidget(ErrorLabel, 1, 0, 1, 8);
    pairs.Finish();
    return box;
}

QWidget* ViewPage::BuildHeadPage() {
    auto* page = new QWidget;
    page->setObjectName("HeadTab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);
    AdrLabel[3] = MakeLabel("AdrLabel3", "", nullptr);
    ObjectAdrPanel[3] = NewPanel("ObjectAdrPanel3");
    StrucLabel[1] = MakeLabel("StrucLabel1", "", nullptr);
    StrucPanel[1] = NewPanel("StrucPanel1");
    pairs.Add(AdrLabel[3], ObjectAdrPanel[3]);
    pairs.Add(StrucLabel[1], StrucPanel[1]);
    pairs.NewRow();
    // Three columns of eleven fields, numbered down each column.
    for (int i = 1; i <= 33; ++i) {
        HeadLabel[i] = MakeLabel(Num("HeadLabel", i), "", nullptr);
        ObjectHeadPanel[i] = NewPanel(Num("ObjectHeadPanel", i), 80);
    }
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 3; ++c) {
            const int i = 1 + c * 11 + r;
            pairs.Add(HeadLabel[i], ObjectHeadPanel[i]);
        }
    pairs.Finish();
    return page;
}

QWidget* ViewPage::BuildProd3Page() {
    auto* page = new QWidget;
    page->setObjectName("Prod3Tab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);
    AdrLabel[5] = MakeLabel("AdrLabel5", "", nullptr);
    ObjectAdrPanel[5] = NewPanel("ObjectAdrPanel5");
    StrucLabel[2] = MakeLabel("StrucLabel2", "", nullptr);
    StrucPanel[2] = NewPanel("StrucPanel2");
    pairs.Add(AdrLabel[5], ObjectAdrPanel[5]);
    pairs.Add(StrucLabel[2], StrucPanel[2]);
    pairs.NewRow();
    for (int i = 1; i <= 32; ++i) {
        Prod3Label[i] = MakeLabel(Num("Prod3Label", i), "", nullptr);
        ObjectProd3Panel[i] = NewPanel(Num("ObjectProd3Panel", i), 80);
    }
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 3; ++c) {
            const int i = 1 + c * 11 + r;
            if (i <= 32)
                pairs.Add(Prod3Label[i], ObjectProd3Panel[i]);
        }
    pairs.Finish();
    return page;
}

QWidget* ViewPage::BuildVersionPage() {
    auto* page = new QWidget;
    page->setObjectName("VersionTab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);

    pairs.Heading("VERSION2");
    AdrLabel[2] = MakeLabel("AdrLabel2", "", nullptr);
    ObjectAdrPanel[2] = NewPanel("ObjectAdrPanel2");
    pairs.Add(AdrLabel[2], ObjectAdrPanel[2]);
    pairs.NewRow();
    for (int i = 1; i <= 8; ++i)
        ObjectVerPanel[i] = NewPanel(Num("ObjectVerPanel", i), 80);
    // Panels 1..4 show Word0..Word3, panels 5..8 Integer0..Integer3.
    for (int i = 0; i < 4; ++i) {
        pairs.Add(QString("Word %1:").arg(i), ObjectVerPanel[1 + i]);
        pairs.Add(QString("Integer %1:").arg(i), ObjectVerPanel[5 + i]);
        pairs.NewRow();
    }

    pairs.Heading("PRODTYPE");
    AdrLabel[4] = MakeLabel("AdrLabel4", "", nullptr);
    ObjectAdrPanel[4] = NewPanel("ObjectAdrPanel4");
    pairs.Add(AdrLabel[4], ObjectAdrPanel[4]);
    ProdTypeComboBox = NewCombo("ProdTypeComboBox");
    pairs.Add("", ProdTypeComboBox, 2);

    pairs.Heading("BAUSAMPLE");
    AdrLabel[9] = MakeLabel("AdrLabel9", "", nullptr);
    ObjectAdrPanel[9] = NewPanel("ObjectAdrPanel9");
    pairs.Add(AdrLabel[9], ObjectAdrPanel[9]);
    ObjectBausamplePanel = NewPanel("ObjectBausamplePanel", 220);
    ObjectBausamplePanel->SetAlignment(Qt::AlignLeft);
    pairs.Add("", ObjectBausamplePanel, 2);

    pairs.Heading("OBJECTPOS");
    ObjectAdrPanel[15] = NewPanel("ObjectAdrPanel15");
    ObjectSizePanel = NewPanel("ObjectSizePanel");
    pairs.Add("Pos.:", ObjectAdrPanel[15]);
    pairs.Add("Größe:", ObjectSizePanel);
    pairs.Finish();
    return page;
}

QWidget* ViewPage::BuildColorsPage() {
    auto* page = new QWidget;
    page->setObjectName("ColorsTab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);
    auto typeRow = [&](const char* chunk, int adrNo, bool withLabel, QComboBox* a, QComboBox* b) {
        pairs.Heading(chunk);
        ObjectAdrPanel[adrNo] = NewPanel(Num("ObjectAdrPanel", adrNo));
        if (withLabel) {
            AdrLabel[adrNo] = MakeLabel(Num("AdrLabel", adrNo), "", nullptr);
            pairs.Add(AdrLabel[adrNo], ObjectAdrPanel[adrNo]);
        } else {
            pairs.Add("Pos.:", ObjectAdrPanel[adrNo]);
        }
        pairs.Add("", a, 2);
        if (b) {
            pairs.NewRow();
            pairs.Add("", new QWidget);
            pairs.Add("", b, 2);
        }
    };
    InframinTypeComboBox = NewCombo("InframinTypeComboBox");
    ForschTypeComboBox = NewCombo("ForschTypeComboBox");
    WareTypeComboBox1 = NewCombo("WareTypeComboBox1");
    WareTypeComboBox2 = NewCombo("WareTypeComboBox2");
    RohTypeComboBox1 = NewCombo("RohTypeComboBox1");
    RohTypeComboBox2 = NewCombo("RohTypeComboBox2");
    typeRow("INFRAMIN", 6, true, InframinTypeComboBox, nullptr);
    typeRow("FORSCHTYPE", 7, true, ForschTypeComboBox, nullptr);
    typeRow("WARE", 8, true, WareTypeComboBox1, WareTypeComboBox2);
    typeRow("ROHSTOFF", 45, false, RohTypeComboBox1, RohTypeComboBox2);

    pairs.Heading("COLORS");
    ObjectAdrPanel[22] = NewPanel("ObjectAdrPanel22");
    pairs.Add("Pos.:", ObjectAdrPanel[22]);
    pairs.NewRow();
    for (int i = 1; i <= 3; ++i) {
        ObjectColorsPanel[i] = NewPanel(Num("ObjectColorsPanel", i));
        pairs.Add(QString("Wert %1:").arg(i - 1), ObjectColorsPanel[i]);
    }
    pairs.Finish();
    return page;
}

QWidget* ViewPage::BuildZoomSheet() {
    ZoomSheet = new QWidget;
    ZoomSheet->setObjectName("ZoomSheet");
    ZoomLabel = MakeLabel("ZoomLabel", "", nullptr);
    Zoom0RadioButton = new QRadioButton;
    Zoom1RadioButton = new QRadioButton;
    Zoom2RadioButton = new QRadioButton;
    auto* layout = new QVBoxLayout(ZoomSheet);
    layout->addWidget(ZoomLabel);
    int tag = 0;
    for (QRadioButton* b : {Zoom0RadioButton, Zoom1RadioButton, Zoom2RadioButton}) {
        b->setObjectName(Num("Zoom", tag) + "RadioButton");
        SetTag(b, tag++);
        layout->addWidget(b);
    }
    Zoom0RadioButton->setChecked(true);
    layout->addStretch();
    return ZoomSheet;
}

QWidget* ViewPage::BuildGroupPage(int g) {
    static const char* const kPageNames[3] = {"NormalTab", "ShadowTab", "EffectsTab"};
    auto* page = new QWidget;
    page->setObjectName(kPageNames[g]);
    if (g == 0)
        NormalTab = page;
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 4);
    const int adr = 24 + 7 * g;  // first position panel of the group: 24, 31, 38
    auto adrPanel = [&](int n) { return ObjectAdrPanel[n] = NewPanel(Num("ObjectAdrPanel", n)); };

    if (g == 1) {
        pairs.Heading("SHADOW");
        pairs.Add("Pos.:", adrPanel(31));
        StrucPanel[14] = NewPanel("StrucPanel14");
        pairs.Add("+12:", StrucPanel[14]);
    } else {
        pairs.Heading("ENTRY");
        pairs.Add("Pos.:", adrPanel(adr));
        // Normal group: size 6, words 1, 2, singles 3..5; effects: size 7, words 8, 9,
        // singles 10..12.
        const int first = g == 0 ? 1 : 7;
        const int sizeNo = g == 0 ? 6 : 7;
        const int wordNo = g == 0 ? 1 : 8;
        for (int i = first; i < first + 6; ++i)
            ObjectEntry2Panel[i] = NewPanel(Num("ObjectEntry2Panel", i), 80);
        pairs.Add("Größe:", ObjectEntry2Panel[sizeNo]);
        pairs.Add("Word 1:", ObjectEntry2Panel[wordNo]);
        pairs.Add("Word 2:", ObjectEntry2Panel[wordNo + 1]);
        for (int s = 0; s < 3; ++s)
            pairs.Add(QString("Single %1:").arg(s + 1), ObjectEntry2Panel[wordNo + 2 + s]);
    }

    pairs.Heading("BODY2");
    pairs.Add("Pos.:", adrPanel(adr + 1));
    pairs.NewRow();
    const int body = 1 + 14 * g;
    for (int i = 0; i < 14; ++i) {
        ObjectBody2Panel[body + i] = NewPanel(Num("ObjectBody2Panel", body + i), 80);
        pairs.Add(i < 6 ? QString("Word %1:").arg(i + 1) : QString("Single %1:").arg(i - 5),
                  ObjectBody2Panel[body + i]);
        if (i == 5)
            pairs.NewRow();
    }

    pairs.Heading("SOUND2, ANIM");
    pairs.Add("SOUND2:", adrPanel(adr + 2));
    pairs.Add("ANIM:", adrPanel(adr + 3));

    pairs.Heading("GFXDATA");
    pairs.Add("Pos.:", adrPanel(adr + 4));
    static const char* const kGfxPrefix[3] = {"ObjectGFXPanel", "SObjectGFXPanel",
                                              "EObjectGFXPanel"};
    static const char* const kGfxName[3] = {"ObjectRGFXPanel", "ObjectSGFXPanel",
                                            "ObjectEGFXPanel"};
    TPanel* gfxName = NewPanel(kGfxName[g], 200);
    gfxName->SetAlignment(Qt::AlignLeft);
    pairs.Add("Name:", gfxName, 3);
    std::array<TPanel*, 11>& words = g == 0   ? ObjectGFXPanel
                                     : g == 1 ? SObjectGFXPanel
                                              : EObjectGFXPanel;
    for (int i = 1; i <= 10; ++i) {
        words[i] = NewPanel(Num(kGfxPrefix[g], i));
        pairs.Add(QString("Word %1:").arg(i), words[i]);
    }

    pairs.Heading("TEXTURES");
    TPanel* tex0 = adrPanel(adr + 5);
    const QString texName = Num("ObjectAdrPanel", adr + 5);
    TPanel* tex1 = NewPanel(texName + "a");
    TPanel* tex2 = NewPanel(texName + "b");
    pairs.Add("Zoom 0:", tex0);
    pairs.Add("Zoom 1:", tex1);
    pairs.Add("Zoom 2:", tex2);

    pairs.Heading("TITLE");
    pairs.Add("Pos.:", adrPanel(adr + 6));
    static const char* const kTitle[3] = {"ObjectTitlePanel", "ObjectsTitlePanel",
                                          "ObjecteTitlePanel"};
    TPanel* title = NewPanel(kTitle[g], 200);
    title->SetAlignment(Qt::AlignLeft);
    pairs.Add("Text:", title, 3);
    pairs.Finish();

    if (g == 0) {
        ObjectAdrPanel29a = tex1, ObjectAdrPanel29b = tex2;
        ObjectRGFXPanel = gfxName, ObjectTitlePanel = title;
    } else if (g == 1) {
        ObjectAdrPanel36a = tex1, ObjectAdrPanel36b = tex2;
        ObjectSGFXPanel = gfxName, ObjectsTitlePanel = title;
    } else {
        ObjectAdrPanel43a = tex1, ObjectAdrPanel43b = tex2;
        ObjectEGFXPanel = gfxName, ObjecteTitlePanel = title;
    }
    return page;
}

QWidget* ViewPage::BuildTexturesPage(int g) {
    static const char* const kPageNames[3] = {"NTexturesTab", "STexturesTab", "ETexturesTab"};
    static const char* const kMemoNames[3] = {"BSHMemoN", "BSHMemoS", "BSHMemoE"};
    static const char* const kRows[6] = {"memory adress",      "structure size",
                                         "Anzahl BSH_ Blöcke", "word4, paletteSlot",
                                         "Bitmapsize x",       "Bitmapsize y"};
    auto* page = new QWidget;
    page->setObjectName(kPageNames[g]);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int z = 0; z < 3; ++z)
        grid->addWidget(new QLabel(Num("Zoom ", z)), 0, 1 + z, Qt::AlignHCenter);
    for (int k = 1; k <= 6; ++k) {
        grid->addWidget(new QLabel(kRows[k - 1]), k, 0);
        for (int z = 0; z < 3; ++z) {
            const int n = 18 * g + 6 * z + k;
            ZoomPanel[n] = NewPanel(Num("ZoomPanel", n), 96);
            grid->addWidget(ZoomPanel[n], k, 1 + z);
        }
    }
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    QPlainTextEdit* memo = NewMemo(kMemoNames[g], 160);
    layout->addWidget(memo, 1);
    (g == 0 ? BSHMemoN : g == 1 ? BSHMemoS : BSHMemoE) = memo;
    return page;
}

QWidget* ViewPage::BuildShowEffectPage() {
    ShowEffectsTab = new QWidget;
    ShowEffectsTab->setObjectName("ShowEffectsTab");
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
    auto* layout = new QVBoxLayout(ShowEffectsTab);
    layout->addWidget(Image1Frame, 0, Qt::AlignHCenter);
    auto* speed = new QHBoxLayout;
    speed->addWidget(new QLabel("ms je Bild:"));
    speed->addWidget(TrackBar1, 1);
    layout->addLayout(speed);
    layout->addStretch();
    return ShowEffectsTab;
}

void ViewPage::BuildMaskPages() {
    MasksPageControl = NewTabs("MasksPageControl");
    struct MaskPage {
        const char* caption;
        int adr;    // ObjectAdrPanel / AdrLabel number
        int struc;  // StrucPanel / StrucLabel number
        TImageBox** box;
        QLabel** orientation;
    };
    const MaskPage pages[4] = {{"WALKMASK", 10, 3, &PaintBox1, &StrucLabel3a},
                               {"SHOTMASK", 11, 4, &PaintBox2, &StrucLabel4a},
                               {"OWNMASK", 12, 5, &PaintBox3, &StrucLabel5a},
                               {"HIGHMAP", 13, 6, &PaintBox4, &StrucLabel6a}};
    int boxNo = 1;
    for (const MaskPage& m : pages) {
        QWidget* page = Page(QString(m.caption).toLower() + "Tab", MasksPageControl, m.caption);
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        AdrLabel[m.adr] = MakeLabel(Num("AdrLabel", m.adr), "", nullptr);
        ObjectAdrPanel[m.adr] = NewPanel(Num("ObjectAdrPanel", m.adr));
        StrucLabel[m.struc] = MakeLabel(Num("StrucLabel", m.struc), "", nullptr);
        StrucPanel[m.struc] = NewPanel(Num("StrucPanel", m.struc));
        pairs.Add(AdrLabel[m.adr], ObjectAdrPanel[m.adr]);
        pairs.Add(StrucLabel[m.struc], StrucPanel[m.struc]);
        pairs.Finish();
        *m.orientation = MakeLabel(Num("StrucLabel", m.struc) + "a", "", nullptr);
        *m.box = new TImageBox(Num("PaintBox", boxNo++), QSize(200, 200), false);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(*m.orientation);
        auto* row = new QHBoxLayout;
        row->addWidget(*m.box, 0, Qt::AlignTop);
        if (m.struc == 6) {
            StrucLabel6b = MakeLabel("StrucLabel6b", "", nullptr);
            StrucLabel6c = MakeLabel("StrucLabel6c", "", nullptr);
            auto* legend = new QVBoxLayout;
            legend->addWidget(StrucLabel6b);
            legend->addWidget(StrucLabel6c);
            legend->addStretch();
            row->addLayout(legend);
        }
        row->addStretch();
        layout->addLayout(row);
        layout->addStretch();
    }
}

void ViewPage::BuildFirePages() {
    FirePageControl = NewTabs("FirePageControl");
    auto adrPanel = [&](int n) { return ObjectAdrPanel[n] = NewPanel(Num("ObjectAdrPanel", n)); };
    auto strucPair = [&](PairGrid& pairs, int n) {
        StrucLabel[n] = MakeLabel(Num("StrucLabel", n), "", nullptr);
        StrucPanel[n] = NewPanel(Num("StrucPanel", n));
        pairs.Add(StrucLabel[n], StrucPanel[n]);
    };

    // CONPO2 and ENTRANCE with the combined picture.
    {
        QWidget* page = Page("Conpo2Tab", FirePageControl, "CONPO2/ENTRANCE");
        auto* lists = new QVBoxLayout;
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Heading("CONPO2");
        pairs.Add("Pos.:", adrPanel(19));
        strucPair(pairs, 11);
        pairs.Finish();
        lists->addLayout(grid);
        Conpo2Memo = NewMemo("Conpo2Memo", 70);
        lists->addWidget(Conpo2Memo);
        auto* grid2 = new QGridLayout;
        PairGrid pairs2(grid2, 2);
        pairs2.Heading("ENTRANCE");
        pairs2.Add("Pos.:", adrPanel(21));
        strucPair(pairs2, 13);
        pairs2.Finish();
        lists->addLayout(grid2);
        EntranceMemo = NewMemo("EntranceMemo", 70);
        lists->addWidget(EntranceMemo);
        auto* colours = new QGridLayout;
        ConpoColorPanel = NewPanel("ConpoColorPanel", 40);
        ConpoColorPanel->SetColor(QColor(0, 255, 255));
        SetTag(ConpoColorPanel, 0);
        EntranceColorPanel = NewPanel("EntranceColorPanel", 40);
        EntranceColorPanel->SetColor(QColor(255, 0, 255));
        SetTag(EntranceColorPanel, 1);
        StrucLabel[16] = MakeLabel("StrucLabel16", "", nullptr);
        StrucLabel[17] = MakeLabel("StrucLabel17", "", nullptr);
        colours->addWidget(new QLabel("CONPO2"), 0, 0);
        colours->addWidget(ConpoColorPanel, 0, 1);
        colours->addWidget(StrucLabel[16], 0, 2);
        colours->addWidget(new QLabel("ENTRANCE"), 1, 0);
        colours->addWidget(EntranceColorPanel, 1, 1);
        colours->addWidget(StrucLabel[17], 1, 2);
        colours->setColumnStretch(2, 1);
        PaintBox5 = new TImageBox("PaintBox5", QSize(240, 240), false);
        auto* top = new QHBoxLayout;
        top->addLayout(lists, 1);
        top->addWidget(PaintBox5, 0, Qt::AlignTop);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(top, 1);
        layout->addLayout(colours);
    }

    // The point lists.
    struct PointPage {
        const char* caption;
        int adr;
        int struc;
        QPlainTextEdit** memo;
        const char* memoName;
    };
    const PointPage points[4] = {{"SCHUSS", 16, 7, &SchussMemo, "SchussMemo"},
                                 {"FIREPOS", 14, 8, &FirePosMemo, "FirePosMemo"},
                                 {"FIRE", 17, 9, &FireMemo, "FireMemo"},
                                 {"AUSPOS", 18, 10, &AusposMemo, "AusposMemo"}};
    for (const PointPage& p : points) {
        QWidget* page = Page(QString(p.caption).toLower() + "Tab", FirePageControl, p.caption);
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Add("Pos.:", adrPanel(p.adr));
        strucPair(pairs, p.struc);
        pairs.Finish();
        *p.memo = NewMemo(p.memoName, 200);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(*p.memo, 1);
    }

    {
        QWidget* page = Page("wplaneTab", FirePageControl, "WPLANE");
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Add("Pos.:", adrPanel(20));
        strucPair(pairs, 12);
        for (int i = 1; i <= 2; ++i) {
            ObjectWplanePanel[i] = NewPanel(Num("ObjectWplanePanel", i));
            pairs.Add(QString("Integer %1:").arg(i), ObjectWplanePanel[i]);
        }
        pairs.Finish();
        WPlaneMemo = NewMemo("WPlaneMemo", 200);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(WPlaneMemo, 1);
    }
    {
        QWidget* page = Page("haeuserTab", FirePageControl, "HAEUSER");
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Add("Pos.:", adrPanel(23));
        ObjectHaeuserPanel = NewPanel("ObjectHaeuserPanel");
        pairs.Add("Größe:", ObjectHaeuserPanel);
        pairs.Finish();
        HaeuserMemo = NewMemo("HaeuserMemo", 200);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(HaeuserMemo, 1);
    }
}

void ViewPage::FillTypeLists(const TTextLists& t) {
    auto fill = [](QComboBox* box, const TextList& list) {
        QStringList items;
        items.reserve(static_cast<qsizetype>(list.size()));
        for (const std::string& line : list)
            items << ToQ(line);
        box->clear();
        box->addItems(items);
    };
    fill(ForschTypeComboBox, t.ForschTypeList);
    fill(InframinTypeComboBox, t.InframinList);
    fill(ProdTypeComboBox, t.ProdTypeList);
    fill(RohTypeComboBox1, t.RohstoffList);
    fill(RohTypeComboBox2, t.RohstoffList);
    fill(WareTypeComboBox1, t.WareList);
    fill(WareTypeComboBox2, t.WareList);
}

void ViewPage::CreatePreviewCells() {
    for (int i = 0; i < kPreviewCount; ++i) {
        if (previewCells[i])
            continue;
        auto* cell = new TImageBox(Num("previewCell", i), QSize(55, 55), true, canvas_);
        cell->move(kCellsLeft + 59 * (i % 6), 8 + 59 * (i / 6));
        cell->installEventFilter(this);
        cell->show();
        previewCells[i] = cell;
    }
    InitPreviewCells(ws.ForGraphics(), MaskColours().background);
    ShowPreviews();
    UpdateCanvasSize();
}

void ViewPage::ShowPreviews() {
    const auto& cells = ws.graphics.render.previewCells;
    for (int i = 0; i < kPreviewCount; ++i) {
        TImageBox* box = previewCells[static_cast<size_t>(i)];
        if (!box)
            continue;
        const TPreviewCell& cell = cells[static_cast<size_t>(i)];
        // A block without a picture (no entry at this zoom level, no pixels, not decoded)
        // shows nothing rather than an earlier block.
        if (!cell.visible || cell.picture.Empty()) {
            box->hide();
            continue;
        }
        box->SetPicture(ToQImage(cell.picture));
        box->setFixedSize(cell.picture.width, cell.picture.height);
        box->move(cell.left, cell.top);
        box->show();
    }
}

// --- Item selection ---------------------------------------------------------------------

void ViewPage::ConnectItemGrids(std::initializer_list<TGridView*> grids) {
    for (TGridView* grid : grids)
        connect(grid, &TGridView::MouseUp, this, [this, grid](int, int row, Qt::MouseButton) {
            RunAction(this, [this, grid, row] { EffectsGridMouseUp(*grid, row); });
        });
}

void ViewPage::EffectsGridMouseUp(const TGridView& grid, int row) {
    if (ws.container.containerBusy)
        return;
    const int mode = Tag(&grid);
    ws.graphics.render.shownBlockCount = 0;
    PageControl3->setCurrentWidget(NormalTab);
    if (row <= 0)
        return;
    StopAnimation();
    SelectItemById(ws.container, GridId(grid.GridModel()->Grid().Cell(0, row)));
    const TItemRecord* item = ws.container.currentItem;
    if (!item)
        return;
    // The field panels and memos of the details view come with ShowItemDetails; until then
    // its pictures are drawn here, under the same condition.
    if (item->head.byte1 > 0)
        ShowItemPictures();
    if (item->colors.position <= 0)
        return;
    const bool haveTable = SelectItemColourTable(ws.ForGraphics(), *item, GroupForRenderMode(mode));
    emit ColourTableChanged();
    if (!haveTable)
        return;  // the table does not exist; the debug log says so
    emit ShowRequested();
    shownItemId_ = item->entry.id;
    shownMode_ = mode;
    OnExit show([this] { ShowPreviews(); });
    RenderItemBlocks(ws.ForGraphics(), mode, false);
}

bool ViewPage::RenderShownItem() {
    if (ws.container.containerBusy || !shownItemId_)
        return false;
    // An export may have made another item current since.
    SelectItemById(ws.container, *shownItemId_);
    if (!ws.container.currentItem)
        return false;
    const bool haveTable = SelectItemColourTable(ws.ForGraphics(), *ws.container.currentItem,
                                                 GroupForRenderMode(shownMode_));
    emit ColourTableChanged();
    if (!haveTable)
        return false;
    OnExit show([this] { ShowPreviews(); });
    return RenderItemBlocks(ws.ForGraphics(), shownMode_, false);
}

void ViewPage::Zoom0RadioButtonClick(const QRadioButton* button) {
    ws.graphics.activeZoom = Tag(button);
    RenderShownItem();
}

// --- Masks, height map, connection picture -----------------------------------------------

TMaskColours ViewPage::MaskColours() const {
    TMaskColours colours;
    colours.background = ToRgba(palette().color(QPalette::Button));
    colours.conpo = ToRgba(ConpoColorPanel->Color());
    colours.entrance = ToRgba(EntranceColorPanel->Color());
    return colours;
}

void ViewPage::ShowMaskBox(int k) {
    static constexpr int kBoxes = 5;
    TImageBox* const boxes[kBoxes] = {PaintBox1, PaintBox2, PaintBox3, PaintBox4, PaintBox5};
    const int b = k >= 0 && k < kBoxes ? k : kBoxes - 1;
    boxes[b]->SetPicture(ToQImage(maskBoxes.paintBox[static_cast<size_t>(b)]));
}

void ViewPage::ClearMaskBox(int k) {
    gw::ClearMaskBox(maskBoxes, k, MaskColours().background);
    ShowMaskBox(k >= 0 && k <= 3 ? k : 4);
}

void ViewPage::PaintMaskBox(int k) {
    const TItemRecord* item = ws.container.currentItem;
    if (!item)
        return;
    // A drawing that stops at a cell it cannot draw keeps the cells drawn before.
    OnExit show([this, k] { ShowMaskBox(k >= 0 && k <= 2 ? k : 4); });
    gw::PaintMaskBox(maskBoxes, *item, k, MaskColours());
}

void ViewPage::PaintBox4Paint() {
    const TItemRecord* item = ws.container.currentItem;
    if (!item)
        return;
    OnExit show([this] { ShowMaskBox(3); });
    PaintHeightMapBox(maskBoxes, *item, MaskColours());
}

void ViewPage::ShowItemPictures() {
    const TItemRecord* item = ws.container.currentItem;
    if (!item)
        return;
    ClearMaskBox(3);
    ClearMaskBox(4);
    // A mask the item does not have is not left showing the previous item's.
    const TMaskChunk* masks[3] = {&item->walkMask, &item->shotMask, &item->ownMask};
    for (int k = 0; k < 3; ++k) {
        if (masks[k]->position > 0)
            PaintMaskBox(k);
        else
            ClearMaskBox(k);
    }
    if (item->highMap.position > 0)
        PaintBox4Paint();
    if (item->conpo2.size + item->entrance.size > 0)
        PaintMaskBox(3);
}

// --- Effect animation ----------------------------------------------------------------------

void ViewPage::StopAnimation() {
    Timer1->stop();
    ws.graphics.render.animation.enabled = false;
}

void ViewPage::PageControl3Change() {
    TEffectAnimation& anim = ws.graphics.render.animation;
    const TItemRecord* item = ws.container.currentItem;
    if (!item || item->effectEntry.position == 0)
        return;
    anim.PageChanged(true, PageControl3->currentWidget() == ShowEffectsTab);
    if (anim.enabled)
        Timer1->start(anim.interval);
    else
        Timer1->stop();
}

void ViewPage::TrackBar1Change() {
    TEffectAnimation& anim = ws.graphics.render.animation;
    anim.TrackBarChanged(TrackBar1->value());
    Timer1->setInterval(anim.interval);
}

void ViewPage::Timer1Timer() {
    TRenderState& render = ws.graphics.render;
    const int frame = render.animation.Tick(render.shownBlockCount);
    if (frame < 0 || frame >= kPreviewCount)
        return;
    const TRgbaImage& preview = render.previewCells[static_cast<size_t>(frame)].picture;
    QImage image = ToQImage(AnimationFrame(preview));
    if (!image.isNull())
        Image1->setFixedSize(image.size());
    Image1->SetPicture(std::move(image));
}

bool ViewPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool affectsCanvas = watched == canvas_
                                   ? type == QEvent::LayoutRequest
                                   : type == QEvent::Move || type == QEvent::Resize ||
                                         type == QEvent::Show || type == QEvent::Hide;
    // Many previews move at once; the canvas is fitted once afterwards.
    if (affectsCanvas && !canvasUpdatePending_) {
        canvasUpdatePending_ = true;
        QTimer::singleShot(0, this, [this] {
            canvasUpdatePending_ = false;
            UpdateCanvasSize();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ViewPage::UpdateCanvasSize() {
    leftColumn_->resize(kDetailsWidth, leftColumn_->sizeHint().height());
    rightColumn_->resize(rightColumn_->sizeHint());
    QRect bounds = leftColumn_->geometry().united(rightColumn_->geometry());
    for (TImageBox* cell : previewCells)
        if (cell && !cell->isHidden())
            bounds = bounds.united(cell->geometry());
    canvas_->resize(bounds.right() + 9, bounds.bottom() + 9);
}

}  // namespace gw
