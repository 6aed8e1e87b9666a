/*
 * Sets up what the GUI tests share. A global GoogleTest environment creates the single
 * QApplication before the first test and destroys it after the last. The other code gives tests a
 * folder of copied text resources, which can be swapped for marker lines, and an application-wide
 * event filter that records and closes message boxes. The filter needs qApp, so it may only be
 * built while a test runs.
 */
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <memory>

#include "core/Text.h"

namespace gw::test {

namespace {

// One QApplication for the whole test program, offscreen unless told otherwise.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "gui_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

ProgramFolder::ProgramFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(ResourceDir()))
        if (entry.path().extension() == ".txt")
            std::filesystem::copy_file(entry.path(), dir_.path() / entry.path().filename());
}

void ProgramFolder::WriteMarkerMainStrings(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += 'L';
        text += std::to_string(i);
        text += "\r\n";
    }
    WriteFile(dir_ / "AMainStrings.txt", text);
}

std::string ProgramFolder::ShippedMainLine(int n) {
    return LoadTextList(ResourceDir() / "AMainStrings.txt").at(static_cast<size_t>(n));
}

MessageBoxCatcher::MessageBoxCatcher() {
    qApp->installEventFilter(this);
}
MessageBoxCatcher::~MessageBoxCatcher() {
    qApp->removeEventFilter(this);
}

bool MessageBoxCatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // A question (no OK button) is left to the test that answers it.
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && box->button(QMessageBox::Ok)) {
            messages.push_back(box->text().toStdString());
            // The box is still inside its show event here; queueing done() closes it once its
            // event loop runs.
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
    }
    return false;
}

}  // namespace gw::test
