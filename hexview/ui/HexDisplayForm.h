#pragma once
// TForm2: the hex display window. Its first page (HexSheet) takes the hex listing and the
// search; its second page (DebugSheet) holds the debug log to which the whole program reports.
#include <QWidget>
#include <string_view>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace gw {

class Workspace;

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(Workspace& ws, QWidget* parent = nullptr);

    // Appends the text as the new last line of DebugMemo. Never filters, numbers or
    // time-stamps, and neither scrolls the log nor shows the window.
    void AddDebugLine(std::string_view text);
    void ClrDebugMemoButtonClick();
    // The lines of the debug log, for tests and the developer buttons.
    QStringList DebugLines() const;

    Workspace& ws;

    QTabWidget* HexControl;
    QWidget* HexSheet;
    QWidget* DebugSheet;
    QPlainTextEdit* DebugMemo;
    QPushButton* ClrDebugMemoButton;
    QCheckBox* DebugCheck;  // read by nothing: ticking it changes no output

  private:
    void FormCreate();
};

}  // namespace gw
