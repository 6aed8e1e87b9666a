#pragma once
// Shows the content of the item details (TItemDetails, computed by the core) in the widgets of
// one page: each panel, memo and type box found by its objectName under the page. Controls the
// page does not hold are left to the page that does (the merge page, the palette page).
#include <QHash>
#include <QPointer>
#include <QString>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace gw {

class TPanel;
struct TItemDetails;

class TDetailsBinder {
  public:
    explicit TDetailsBinder(QWidget* page) : page_(page) {}
    void Bind(const TItemDetails& details);

  private:
    void FindControls();

    QPointer<QWidget> page_;
    bool found_ = false;
    QHash<QString, TPanel*> panels_;
    QHash<QString, QPlainTextEdit*> memos_;
    QHash<QString, QComboBox*> combos_;
    QLabel* errorLabel_ = nullptr;
};

}  // namespace gw
