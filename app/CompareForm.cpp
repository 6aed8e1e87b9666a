/*
 * Opens a second container into a temporary workspace, diffs it against the open one and lists the
 * result as a tree. CompareWith does this inside RunAction: set up the workspace, open the file,
 * diff, fill the tree; a failure on the way is thrown, shown as a message and turned into false.
 * Through CompareHost both the open and the diff can move the bar and run the event loop. The
 * second workspace ends with the action, so the tree holds texts of its own.
 */
#include "app/CompareForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/Errors.h"
#include "core/Host.h"
#include "core/Text.h"
#include "session/DataViews.h"
#include "session/OpenContainer.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/Controls.h"
#include "ui/InputGuard.h"

namespace gw {

namespace {

// The host of the second file's open: its progress moves the window's bar, the window stays
// responsive, messages end the comparison with an error and debug lines are not needed.
class CompareHost : public IHost {
  public:
    explicit CompareHost(QProgressBar* bar) : bar_(bar) {}
    void AddDebugLine(std::string_view) override {}
    // Messages are gathered instead of shown, because CompareWith looks at them after the open and
    // treats even one as a failure.
    void ShowMessage(std::string_view text) override { messages += std::string(text) + "\n"; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    void SetProgress(ProgressBar which, int position, int max) override {
        if (which != ProgressBar::Main)
            return;
        // With max 0 the range becomes 0..1, since Qt shows 0..0 as a busy bar; a position of 5 is
        // then clamped to 1.
        bar_->setRange(0, std::max(max, 1));
        bar_->setValue(std::clamp(position, 0, std::max(max, 1)));
    }
    std::string messages;

  private:
    QProgressBar* bar_;
};

QTreeWidgetItem* AddLine(QTreeWidgetItem* parent, const QString& text) {
    auto* item = new QTreeWidgetItem(parent, {text});
    return item;
}

}  // namespace

TCompareForm::TCompareForm(const Workspace& ws, std::string programDir, QWidget* parent)
    : QDialog(parent), ws_(ws), programDir_(std::move(programDir)) {
    setObjectName("CompareForm");
    setWindowTitle("Vergleichen mit …");
    resize(640, 480);
    CompareLabel = new QLabel(this);
    CompareLabel->setObjectName("CompareLabel");
    CompareLabel->setWordWrap(true);
    CompareLabel->setText(
        "Wählen Sie eine zweite Containerdatei (B), um sie mit der geöffneten "
        "(A) zu vergleichen.");
    CompareButton = new QPushButton("Datei B wählen …", this);
    CompareButton->setObjectName("CompareButton");
    CompareProgressBar = new QProgressBar(this);
    CompareProgressBar->setObjectName("CompareProgressBar");
    CompareProgressBar->setRange(0, 1);
    CompareProgressBar->reset();
    CompareTree = new QTreeWidget(this);
    CompareTree->setObjectName("CompareTree");
    CompareTree->setHeaderHidden(true);
    CompareTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CompareLabel);
    layout->addWidget(CompareButton);
    layout->addWidget(CompareProgressBar);
    layout->addWidget(CompareTree, 1);
    connect(CompareButton, &QPushButton::clicked, this, [this] { ChooseClick(); });
}

void TCompareForm::ChooseClick() {
    const QString file = QFileDialog::getOpenFileName(
        this, "Container B wählen", QString(),
        "Anlagen.dat, Anlagen.addon (Anlagen.dat Anlagen.addon);;Alle Dateien (*)");
    if (!file.isEmpty())
        CompareWith(file);
}

bool TCompareForm::CompareWith(const QString& file) {
    // The event loop runs during a comparison, so a second call can arrive before the first has
    // ended; it is turned away without a message.
    if (running_)
        return false;
    running_ = true;
    CompareButton->setEnabled(false);
    CompareTree->clear();
    // The windows repaint while B is read and compared, but their clicks and keys are dropped:
    // nothing may change the open container meanwhile.
    const TInputGuard guard;
    bool ok = RunAction(this, [&] {
        // The host is declared before the workspace that is given its address, so it is destroyed
        // after it.
        CompareHost host(CompareProgressBar);
        Workspace other(&host);
        if (auto message = InitWorkspace(other, programDir_, false))
            throw FileError(*message);
        TOpenOptions open;
        open.writeSettings = false;
        const bool opened = OpenContainer(other, PathFromUtf8(ToUtf8(file)), open);
        // An open that returns true but has reported something counts as failed too; the gathered
        // text is preferred to the general one.
        if (!opened || !host.messages.empty())
            throw FileError(host.messages.empty() ? "Cannot open " + ToUtf8(file) : host.messages);
        const TContainerDiff diff = DiffContainers(
            ws_.files, ws_.container, other.files, other.container,
            [&host](size_t done, size_t total) {
                // The counts are capped before the cast because the bar takes int: a total of
                // 3,000,000,000 becomes 2,147,483,647.
                host.SetProgress(ProgressBar::Main,
                                 static_cast<int>(std::min<size_t>(done, INT32_MAX)),
                                 static_cast<int>(std::min<size_t>(total, INT32_MAX)));
                host.ProcessEvents();
            });
        CompareLabel->setText("A: " + ToQ(ws_.settings.paths.anlagen) + "\nB: " + file);
        if (diff.Equal())
            new QTreeWidgetItem(CompareTree, {"Keine Unterschiede"});
        // An empty list adds no heading; ids 4 and 9 found only in A give "Nur in A (2)" with two
        // lines below it.
        auto ids = [this](const QString& title, const std::vector<int32_t>& list) {
            if (list.empty())
                return;
            auto* top = new QTreeWidgetItem(CompareTree,
                                            {title + " (" + QString::number(list.size()) + ")"});
            for (int32_t id : list)
                AddLine(top, QString::number(id));
        };
        ids("Nur in A", diff.onlyA);
        ids("Nur in B", diff.onlyB);
        if (!diff.changed.empty()) {
            auto* top = new QTreeWidgetItem(
                CompareTree, {"Verschieden (" + QString::number(diff.changed.size()) + ")"});
            for (const TItemDifference& d : diff.changed) {
                // Field and pixel differences are listed independently, so an item without field
                // lines can still show the pixel line.
                QTreeWidgetItem* item = AddLine(top, "Objekt " + QString::number(d.id));
                for (const TFieldDifference& f : d.fields)
                    AddLine(item, ToQ(f.chunk + " " + f.field + ": " + f.a + " -> " + f.b));
                if (d.pixelsDiffer)
                    AddLine(item, "Pixeldaten verschieden");
            }
        }
        // Only the headings are expanded; the differences under an item stay folded until the user
        // opens it.
        for (int i = 0; i < CompareTree->topLevelItemCount(); ++i)
            CompareTree->topLevelItem(i)->setExpanded(true);
    });
    // These lines are reached after a failure too, since RunAction catches what the action throws;
    // otherwise the button would stay disabled and running_ would refuse later calls.
    CompareProgressBar->reset();
    CompareButton->setEnabled(true);
    running_ = false;
    return ok;
}

}  // namespace gw
