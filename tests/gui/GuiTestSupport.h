#pragma once
// Shared code of the GUI tests: the application object, a program folder with the text
// resources, and a catcher that records and closes every message box.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

// Readable failure messages for Qt strings (found by argument-dependent lookup).
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace gw::test {

// A program folder holding copies of the shipped text resources.
class ProgramFolder {
  public:
    ProgramFolder();
    // The folder with the trailing separator, as the program sees its own directory.
    std::string Dir() const { return dir_.path().string() + "/"; }
    std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }
    // Replaces AMainStrings.txt by lines "L0" .. "L<count-1>", so a caption names its line.
    void WriteMarkerMainStrings(int count = 500);
    // Line n of the shipped AMainStrings.txt (UTF-8).
    static std::string ShippedMainLine(int n);

  private:
    TempDir dir_;
};

// Records the text of every message box with an OK button that opens and closes it at once, as
// a user pressing OK would. Questions without OK are left to the test that answers them.
class MessageBoxCatcher : public QObject {
  public:
    MessageBoxCatcher();
    ~MessageBoxCatcher() override;
    std::vector<std::string> messages;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Answers every dialog of type D that opens, as the user would, with the given action.
template <class D>
class DialogAnswer : public QObject {
  public:
    explicit DialogAnswer(std::function<void(D&)> answer) : answer_(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~DialogAnswer() override { qApp->removeEventFilter(this); }
    int shown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<D*>(watched)) {
                ++shown;
                QMetaObject::invokeMethod(
                    dialog, [this, dialog] { answer_(*dialog); }, Qt::QueuedConnection);
            }
        return false;
    }

  private:
    std::function<void(D&)> answer_;
};

}  // namespace gw::test
