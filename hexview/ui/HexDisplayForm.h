#pragma once
// TForm2: the hex display window. Its first page (HexSheet) takes the hex listing and the
// search; its second page (DebugSheet) holds the debug log to which the whole program reports,
// and the developer buttons.
//
// The listings run on the GUI thread. Their lines are collected and handed to ListMemo or
// FoundBox (list views over lines kept as one block of text) in one batch at the end, also when the
// listing ends at an error or is cancelled, so the lines made so far stay. A listing that takes
// more than a moment shows a modal progress dialog whose "Abbrechen" stops it; while it shows, no
// other control takes input.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/FileImage.h"
#include "core/Text.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace gw {

class TLineListModel;
class TLineSink;
class TPanel;
class Workspace;

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(Workspace& ws, QWidget* parent = nullptr);
    ~TForm2() override;

    // Appends the text as the new last line of DebugMemo. Never filters, numbers or
    // time-stamps, and never shows the window. The log follows its newest line unless the user
    // has scrolled up.
    void AddDebugLine(std::string_view text);
    void AddDebugText(const QString& text);  // the same for a line that is already a QString
    void ClrDebugMemoButtonClick();
    // The lines of the debug log, for tests and the developer buttons.
    QStringList DebugLines() const;
    // The lines of ListMemo.
    QStringList ListLines() const;
    // The entries of FoundBox.
    QStringList FoundLines() const;

    // The text of SearchEdit, the start position of the hex list (the item view's position
    // panels put their caption here).
    void SetHexAddress(const QString& text);
    // The search text that SearchPanel shows.
    std::string SearchText() const;
    // The file the listings look at: 0 the opened container, 2 the file chosen with "File:".
    int ActiveImage() const { return activeImage_; }

    // The handlers; each runs inside the action boundary.
    void IdentifierBoxClick(int row);
    void FoundBoxClick(int row);
    void Button1Click();
    void SearchButtonClick();
    void RadioButton1Click();
    void RadioButton2Click();
    void SearchFilePanelClick();
    // Shows the file in the hex list as SearchFilePanelClick does after its dialog.
    bool ChooseFile(const QString& fileName);
    void ListMemoMouseUp();
    // Copies the selected lines of ListMemo (Ctrl+C).
    void CopyListLines() const;
    void SaveListTo(const QString& fileName);
    void LineLengthSpinChange();
    void NumLinesSpinChange();
    void ClrDebugMemoButton1Click(int tag);
    void ShowEffectListButtonClick();
    void ShowEffectListButton1Click();
    void TestSaveClick(int tag);

    // The listings, into ListMemo (emptied first) or FoundBox.
    void ShowHexDump();
    void ListOccurrences();
    void ShowBigStatistics();
    void ShowItemOccurrences();
    void ShowFileOccurrences();

    // The test save of the item writer (the "TestExtract" button): writes currentItem as the
    // test file. The program sets it; until then the button says that it is not available.
    std::function<void()> testSaveItem;
    // How long a listing runs before its progress dialog appears.
    int progressDelayMs = 400;

    Workspace& ws;

    // Hex list state.
    int32_t hexStart = 0;
    int32_t hexLineLength;
    int32_t hexLineCount;

    QTabWidget* HexControl;
    QWidget* HexSheet;
    QWidget* DebugSheet;
    QListWidget* IdentifierBox;
    QListView* FoundBox;
    TLineListModel* FoundBoxModel;
    QGroupBox* SearchGroup;
    TPanel* SearchPanel;
    QLineEdit* AdrEdit;
    QPushButton* Button1;
    QLineEdit* SearchEdit;
    QPushButton* SearchButton;
    QCheckBox* TextCheckBox;
    QCheckBox* WithTextCheckBox;
    QLabel* WidthLabel;
    QSpinBox* LineLengthSpin;
    QLabel* HeightLabel;
    QSpinBox* NumLinesSpin;
    QLabel* PaddingLabel;
    QSpinBox* PaddingSpin;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    TPanel* SearchFilePanel;
    QListView* ListMemo;  // the lines of ListMemoModel in a fixed-pitch font
    TLineListModel* ListMemoModel;
    QLabel* ListInfoLabel;  // lines of the last listing, and whether it was cancelled

    QPlainTextEdit* DebugMemo;
    QPushButton* ClrDebugMemoButton;
    QCheckBox* DebugCheck;  // read by nothing: ticking it changes no output
    QPushButton* ClrDebugMemoButton1;
    QPushButton* ClrDebugMemoButton2;
    QPushButton* ShowEffectListButton;
    QPushButton* ShowEffectListButton1;
    QSpinBox* TestItem;
    QPushButton* TestSave;
    QPushButton* TestExtract;

  signals:
    // TestSave selected a colour table: the palette page should show it.
    void ColourTableChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class TListingSink;
    enum class Target { ListMemo, FoundBox };

    void FormCreate();
    void BuildHexSheet();
    void BuildDebugSheet();
    // The bytes the listings look at.
    std::span<const uint8_t> ActiveData() const;
    // Runs a listing whose lines go to target (emptied first).
    void RunListing(Target target, const std::function<void(TLineSink&)>& listing);
    // Between steps of a listing: moves the progress dialog and lets it take a cancel.
    void ListingProgress(int64_t done, int64_t total);
    void AddDebugLines(const TextList& lines);
    void ShowFileChoice();
    // The file dialogs (objectNames OpenDialog1 and SaveDialog1) are made on first use: a
    // file dialog lists and watches its folder from its creation on.
    QFileDialog& OpenDialog();
    QFileDialog& SaveDialog();
    QFileDialog* openDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;

    int activeImage_ = 0;
    // The file chosen with "File:" is held here, apart from the images the rest of the program
    // loads, so that reading a BGruppen.dat does not replace what this window shows.
    TFileImages hexFiles_;
    bool fileLoaded_ = false;
    QString fileName_;
    bool followDebug_ = true;  // the debug log is scrolled to its end
    QProgressDialog* progress_ = nullptr;
};

}  // namespace gw
