/*
 * Serves a block of text as rows for a list view without storing the lines one by one. AppendLines
 * adds the bytes to text_ and the offset of each line end to ends_; Line cuts a row out between
 * two neighbouring offsets, and data converts it only when a view asks. Both members must change
 * together, inside the begin and end calls that tell the views.
 */
#include "hexview/ui/LineListModel.h"

#include <algorithm>
#include <limits>

#include "ui/Controls.h"

namespace gw {

namespace {
// A view counts rows in int.
int ClampRows(size_t n) {
    return n > static_cast<size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(n);
}
}  // namespace

int TLineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ClampRows(ends_.size());
}

QVariant TLineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::SizeHintRole && cell_.isValid()) {
        // Capped at 65536 characters so that the product with the cell width stays within int.
        const auto width = std::min<size_t>(widest_, 1 << 16);
        return QSize(static_cast<int>(width) * cell_.width() + 8, cell_.height() + 2);
    }
    if (role != Qt::DisplayRole)
        return {};
    return ToQ(Line(index.row()));
}

void TLineListModel::Clear() {
    beginResetModel();
    // Swapping with an empty string gives the memory back, which clear() would normally keep.
    std::string().swap(text_);
    std::vector<size_t>().swap(ends_);
    widest_ = 0;
    endResetModel();
}

void TLineListModel::AppendLines(std::string_view block) {
    if (block.empty())
        return;
    std::vector<size_t> ends;
    const size_t base = text_.size();
    for (size_t at = block.find('\n'); at != std::string_view::npos; at = block.find('\n', at + 1))
        ends.push_back(base + at);
    // An unfinished last line gets its '\n' below: "ab\ncd" in an empty model gives the offsets 2
    // and 5.
    const bool open = block.back() != '\n';
    if (open)
        ends.push_back(base + block.size());
    const int first = rowCount();
    const int last = ClampRows(ends_.size() + ends.size()) - 1;
    if (last < first)
        return;  // beyond what a view can show
    beginInsertRows({}, first, last);
    size_t begin = base;
    for (const size_t end : ends) {
        // Characters, not bytes: UTF-8 continuation bytes do not count.
        size_t chars = 0;
        for (size_t i = begin - base; i < end - base; ++i)
            chars += (static_cast<unsigned char>(block[i]) & 0xC0) != 0x80;
        widest_ = std::max(widest_, chars);
        begin = end + 1;
    }
    text_.append(block);
    if (open)
        text_ += '\n';
    ends_.insert(ends_.end(), ends.begin(), ends.end());
    endInsertRows();
}

std::string_view TLineListModel::Line(int row) const {
    const auto r = static_cast<size_t>(row);
    // With the offsets 2 and 5, row 1 starts at 3 and has 2 bytes.
    const size_t begin = r == 0 ? 0 : ends_[r - 1] + 1;
    return std::string_view(text_).substr(begin, ends_[r] - begin);
}

}  // namespace gw
