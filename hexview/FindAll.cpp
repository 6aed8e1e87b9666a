#include "hexview/FindAll.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "hexview/SpanBytes.h"

namespace gw {

namespace {

// A search runs at memory speed, so a few threads are enough to use what the memory gives.
constexpr int64_t kPiece = kFindAllPiece;
constexpr unsigned kMaxThreads = 4;

// The hits of one piece [from, to), each skip bytes or more behind the previous one, starting
// with the first hit at or behind from; as offsets from `from`, which halves the memory a piece
// dense with hits takes.
struct TPiece {
    std::vector<uint32_t> hits;
    std::exception_ptr error;
    bool done = false;
};

void SearchPiece(std::span<const uint8_t> data, std::string_view text, int64_t skip, int64_t from,
                 int64_t to, std::vector<uint32_t>& hits) {
    int64_t pos = from;
    while (pos < to) {
        const int64_t at = FindText(data, text, pos, to);
        if (at < 0)
            break;
        hits.push_back(static_cast<uint32_t>(at - from));
        pos = at + skip;
    }
}

// Helper threads search the pieces in order, never more than a few ahead of the caller, who
// takes them in order.
class TPieceSearch {
  public:
    TPieceSearch(std::span<const uint8_t> data, std::string_view text, int64_t skip,
                 unsigned threads)
        : data_(data),
          text_(text),
          skip_(skip),
          pieces_(static_cast<size_t>((static_cast<int64_t>(data.size()) + kPiece - 1) / kPiece)),
          window_(threads + 2) {
        try {
            for (unsigned t = 0; t < threads; ++t)
                threads_.emplace_back([this] { Work(); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~TPieceSearch() { Stop(); }
    TPieceSearch(const TPieceSearch&) = delete;
    TPieceSearch& operator=(const TPieceSearch&) = delete;

    size_t Count() const { return pieces_.size(); }

    // The hits of piece i, once it is searched; the pieces before it have been taken.
    std::vector<uint32_t> Take(size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return pieces_[i].done; });
        TPiece piece = std::move(pieces_[i]);
        taken_ = i + 1;
        lock.unlock();
        changed_.notify_all();
        if (piece.error)
            std::rethrow_exception(piece.error);
        return std::move(piece.hits);
    }

  private:
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (auto& t : threads_)
            t.join();
        threads_.clear();
    }

    void Work() {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return stop_ || next_ >= pieces_.size() || next_ < taken_ + window_;
                });
                if (stop_ || next_ >= pieces_.size())
                    return;
                i = next_++;
            }
            TPiece piece;
            try {
                const auto size = static_cast<int64_t>(data_.size());
                const auto from = static_cast<int64_t>(i) * kPiece;
                SearchPiece(data_, text_, skip_, from, std::min(size, from + kPiece), piece.hits);
            } catch (...) {
                piece.error = std::current_exception();
            }
            piece.done = true;
            {
                std::lock_guard lock(mutex_);
                pieces_[i] = std::move(piece);
            }
            changed_.notify_all();
        }
    }

    std::span<const uint8_t> data_;
    std::string_view text_;
    int64_t skip_;
    std::vector<TPiece> pieces_;
    size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;   // the next piece to search
    size_t taken_ = 0;  // pieces the caller has taken
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

void FindAllInOne(std::span<const uint8_t> data, std::string_view text, int64_t skip,
                  const std::function<void(int64_t)>& hit,
                  const std::function<void(int64_t, int64_t)>& progress) {
    const auto size = static_cast<int64_t>(data.size());
    int64_t pos = 0;
    for (int64_t from = 0; from < size; from += kPiece) {
        const int64_t to = std::min(size, from + kPiece);
        while (pos < to) {
            const int64_t at = FindText(data, text, pos, to);
            if (at < 0)
                break;
            hit(at);
            pos = at + skip;
        }
        pos = std::max(pos, to);
        progress(to, size);
    }
}

}  // namespace

void FindAll(std::span<const uint8_t> data, std::string_view text, int64_t skip,
             const std::function<void(int64_t)>& hit,
             const std::function<void(int64_t, int64_t)>& progress) {
    if (text.empty())
        throw RangeError("Search text is empty");
    if (skip < 1)
        throw RangeError("Search step " + std::to_string(skip));
    const auto size = static_cast<int64_t>(data.size());
    const unsigned threads = std::min(std::thread::hardware_concurrency(), kMaxThreads);
    if (size <= 2 * kPiece || threads < 2)
        return FindAllInOne(data, text, skip, hit, progress);
    std::optional<TPieceSearch> search;
    try {
        search.emplace(data, text, skip, threads);
    } catch (const std::system_error&) {
        return FindAllInOne(data, text, skip, hit, progress);  // no threads to be had
    }
    int64_t pos = 0;  // where the search goes on: the last hit + skip
    for (size_t i = 0; i < search->Count(); ++i) {
        const std::vector<uint32_t> offsets = search->Take(i);
        const auto from = static_cast<int64_t>(i) * kPiece;
        auto hitAt = [&](size_t k) { return from + offsets[k]; };
        const int64_t to = std::min(size, from + kPiece);
        size_t k = 0;
        // A hit of the piece before that lies less than skip bytes in front of this piece moves
        // the start; the piece's own chain is searched again from there until the two meet.
        if (pos > from) {
            for (;;) {
                const int64_t at = pos < to ? FindText(data, text, pos, to) : -1;
                while (k < offsets.size() && (at < 0 || hitAt(k) < at))
                    ++k;
                if (at < 0 || (k < offsets.size() && hitAt(k) == at))
                    break;
                hit(at);
                pos = at + skip;
            }
        }
        for (; k < offsets.size(); ++k) {
            hit(hitAt(k));
            pos = hitAt(k) + skip;
        }
        pos = std::max(pos, to);
        progress(to, size);
    }
}

}  // namespace gw
