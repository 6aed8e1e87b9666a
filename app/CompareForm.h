#pragma once
// "Vergleichen mit …": the items of the open container (A) against those of a second container
// file (B), as `gildwerk-cli diff` lists them: items only in A, only in B, and per item in both
// the fields that differ (chunk and field) and whether their pixel data differ. The second file
// is opened into a workspace of its own; the open container and its grids stay untouched.
#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace gw {

struct Workspace;

class TCompareForm : public QDialog {
  public:
    TCompareForm(const Workspace& ws, std::string programDir, QWidget* parent = nullptr);

    // Asks for the second file and compares.
    void ChooseClick();
    // Compares the open container with `file`; false (with a message) when it could not be
    // read. The list shows the differences; the progress bar moves while B is read.
    bool CompareWith(const QString& file);

    QLabel* CompareLabel;
    QPushButton* CompareButton;
    QProgressBar* CompareProgressBar;
    QTreeWidget* CompareTree;  // read-only

  private:
    const Workspace& ws_;
    std::string programDir_;
    bool running_ = false;
};

}  // namespace gw
