/*
 * Copies a computed set of item details into the widgets under one page, matching each entry to a
 * widget by objectName. The first Bind walks the page's children once and caches them by name;
 * later calls only look names up, so a control created or renamed after that first call is not
 * reached.
 */
#include "itemview/ui/DetailsBinder.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "session/ItemDetails.h"
#include "ui/Controls.h"

namespace gw {

void TDetailsBinder::FindControls() {
    found_ = true;
    for (TPanel* p : page_->findChildren<TPanel*>())
        panels_.insert(p->objectName(), p);
    for (QPlainTextEdit* m : page_->findChildren<QPlainTextEdit*>())
        memos_.insert(m->objectName(), m);
    for (QComboBox* c : page_->findChildren<QComboBox*>())
        combos_.insert(c->objectName(), c);
    errorLabel_ = page_->findChild<QLabel*>("ErrorLabel");
}

void TDetailsBinder::Bind(const TItemDetails& details) {
    if (!page_)
        return;
    if (!found_)
        FindControls();
    for (const auto& [name, caption] : details.captions)
        if (TPanel* panel = panels_.value(ToQ(name)))
            panel->SetCaption(caption);
    for (const auto& [name, lines] : details.memos) {
        QPlainTextEdit* memo = memos_.value(ToQ(name));
        if (!memo)
            continue;
        QString text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += ToQ(lines[i]);
        }
        // Setting equal text again would still reset the memo's cursor and scroll position.
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    }
    // A line outside the list clears the selection: with 5 entries, 4 selects the last, while 5
    // and -1 select none.
    for (const auto& [name, line] : details.combos)
        if (QComboBox* box = combos_.value(ToQ(name)))
            box->setCurrentIndex(line >= 0 && line < box->count() ? line : -1);
    if (errorLabel_)
        errorLabel_->setVisible(details.errorLabelVisible);
}

}  // namespace gw
