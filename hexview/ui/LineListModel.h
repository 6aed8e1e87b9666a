#pragma once
// A list of text lines kept as one block of UTF-8 bytes, shown by a list view: FoundBox may get
// a million positions from one search and ListMemo a hex list of millions of lines, which as
// list items or text blocks would cost many times the text and seconds to show.
#include <QAbstractListModel>
#include <QSize>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class TLineListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Clear();
    // Appends whole lines, each ended by '\n' (a last line may lack it), in one step.
    void AppendLines(std::string_view block);
    // Line row without its line end; row must be below rowCount().
    std::string_view Line(int row) const;
    // The lines, each ended by '\n'.
    const std::string& Text() const { return text_; }

    // In a fixed-pitch font of this character cell every row is as wide as the longest line,
    // so that a view with uniform rows scrolls across all of it.
    void SetCharCell(QSize cell) { cell_ = cell; }

  private:
    std::string text_;          // the lines, each ended by '\n'
    std::vector<size_t> ends_;  // where each line's '\n' lies in text_
    size_t widest_ = 0;         // characters of the longest line
    QSize cell_;
};

}  // namespace gw
