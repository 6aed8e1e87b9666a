#include "core/Container.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/ChunkKinds.h"
#include "core/ContainerState.h"
#include "core/ContainerValues.h"
#include "core/Cores.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/ItemParser.h"
#include "core/ItemReadAhead.h"
#include "core/OpenBudget.h"
#include "core/PageWarmer.h"
#include "core/Primitives.h"
#include "core/TextLists.h"

namespace gw {

namespace {

// The pixel data of a zoom level starts 24 bytes behind its TEXTURES tag.
int32_t DataBase(int32_t texturesPos) {
    const int64_t base = int64_t{texturesPos} + 24;
    if (base > std::numeric_limits<int32_t>::max())
        throw RangeError("Range check error: zoom data base " + std::to_string(base));
    return static_cast<int32_t>(base);
}

int32_t ClampPos(int64_t pos, const TFileImages& files) {
    return static_cast<int32_t>(std::clamp<int64_t>(pos, 0, files.loadedSize));
}

}  // namespace

namespace {

// The TEXTURES tags met while CountItems searched its last stretch for ENTRY: the zoom data
// bases behind the items are then found without reading the pixel data a second time.
struct TTexturesIndex {
    bool valid = false;
    int32_t from = 0;  // every TEXTURES tag starting in [from, to) is in hits
    int32_t to = 0;
    std::vector<int32_t> hits;
};

constexpr std::string_view kEntry = "ENTRY";
constexpr std::string_view kTextures = "TEXTURES";

// The ENTRY and TEXTURES candidates of the stretch [q, end): positions whose first and last
// character match. candidate(q) checks one and returns true to stop at it. Each kernel returns
// the candidate it stopped at, or -1 with q moved to where the scalar tail must go on.
template <class Candidate>
int64_t ScanTagsScalar(const uint8_t* data, int64_t& q, int64_t end, Candidate& candidate) {
    for (; q < end; ++q)
        if ((data[q] == 'E' || data[q] == 'T') && candidate(q))
            return q;
    return -1;
}

#if defined(__SSE2__)
template <class Candidate>
int64_t ScanTagsSse2(const uint8_t* data, int64_t& q, int64_t end, Candidate& candidate) {
    const __m128i e0 = _mm_set1_epi8('E'), e4 = _mm_set1_epi8('Y');
    const __m128i t0 = _mm_set1_epi8('T'), t7 = _mm_set1_epi8('S');
    for (; q + 16 <= end; q += 16) {
        const auto* at = data + q;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i e = _mm_and_si128(
            _mm_cmpeq_epi8(a, e0),
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4)), e4));
        const __m128i t = _mm_and_si128(
            _mm_cmpeq_epi8(a, t0),
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 7)), t7));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(e, t))); mask != 0;
             mask &= mask - 1)
            if (candidate(q + __builtin_ctz(mask)))
                return q + __builtin_ctz(mask);
    }
    return -1;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define GILDWERK_AVX2_SCAN 1
// 64 bytes a step: the pixel data behind the items is most of a container and holds almost no
// candidates, so a step is mostly loads and compares.
__attribute__((target("avx2"))) inline __m256i TagsAvx2(const uint8_t* at) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i e = _mm256_and_si256(
        _mm256_cmpeq_epi8(a, _mm256_set1_epi8('E')),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4)),
                          _mm256_set1_epi8('Y')));
    const __m256i t = _mm256_and_si256(
        _mm256_cmpeq_epi8(a, _mm256_set1_epi8('T')),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 7)),
                          _mm256_set1_epi8('S')));
    return _mm256_or_si256(e, t);
}

template <class Candidate>
__attribute__((target("avx2"))) int64_t ScanTagsAvx2(const uint8_t* data, int64_t& q, int64_t end,
                                                     Candidate& candidate) {
    for (; q + 64 <= end; q += 64) {
        const __m256i lo = TagsAvx2(data + q);
        const __m256i hi = TagsAvx2(data + q + 32);
        if (_mm256_testz_si256(_mm256_or_si256(lo, hi), _mm256_or_si256(lo, hi)))
            continue;
        uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
                        uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hi))} << 32;
        for (; mask != 0; mask &= mask - 1)
            if (candidate(q + __builtin_ctzll(mask)))
                return q + __builtin_ctzll(mask);
    }
    return -1;
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// The first ENTRY candidate of [q, end) that is ENTRY, or -1; the TEXTURES tags in front of
// it are appended to hits.
int64_t ScanStretch(const uint8_t* data, int64_t q, int64_t end, std::vector<int32_t>& hits) {
    auto candidate = [&](int64_t at) {
        if (data[at] == 'E' && std::memcmp(data + at, kEntry.data(), kEntry.size()) == 0)
            return true;
        if (data[at] == 'T' && std::memcmp(data + at, kTextures.data(), kTextures.size()) == 0)
            hits.push_back(static_cast<int32_t>(at));
        return false;
    };
    int64_t hit = -1;
#if defined(GILDWERK_AVX2_SCAN)
    if (HaveAvx2())
        hit = ScanTagsAvx2(data, q, end, candidate);
#endif
#if defined(__SSE2__)
    if (hit < 0)
        hit = ScanTagsSse2(data, q, end, candidate);
#endif
    if (hit < 0)
        hit = ScanTagsScalar(data, q, end, candidate);
    return hit;
}

// A stretch this long is scanned in parts on several threads: behind the last item lie the
// TEXTURES chunks with the pixel data, most of a container, which the search for one more ENTRY
// passes in full.
constexpr int64_t kPartBytes = int64_t{4} << 20;
// The threads take the stretch in pieces of about this size, one after the other, so that a
// thread whose pieces go fast (their pages read before) takes more of them.
constexpr int64_t kPieceBytes = int64_t{2} << 20;
constexpr int64_t kMostPieces = 128;

}  // namespace

int64_t ScanForEntryInParts(const uint8_t* data, int64_t q, int64_t end, int64_t parts,
                            std::vector<int32_t>& hits, int64_t pieces) {
    if (parts < 2)
        return ScanStretch(data, q, end, hits);
    if (pieces < 1)
        pieces = std::max(parts, std::min((end - q) / kPieceBytes, kMostPieces));
    struct TPiece {
        std::vector<int32_t> hits;
        int64_t hit = -1;
    };
    std::vector<TPiece> piece(static_cast<size_t>(pieces));
    std::atomic<int64_t> next{0};
    std::atomic<int64_t> firstHit{pieces};  // the first piece known to hold an ENTRY
    auto scan = [&] {
        // The pieces are taken in order: once one holds an ENTRY, the later ones are not needed.
        for (int64_t k = next++; k < pieces && k < firstHit.load(); k = next++) {
            TPiece& mine = piece[static_cast<size_t>(k)];
            mine.hit = ScanStretch(data, q + (end - q) * k / pieces,
                                   q + (end - q) * (k + 1) / pieces, mine.hits);
            if (mine.hit < 0)
                continue;
            int64_t first = firstHit.load();
            while (k < first && !firstHit.compare_exchange_weak(first, k)) {
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        for (int64_t j = 1; j < parts; ++j)
            threads.emplace_back(scan);
    } catch (const std::system_error&) {
        // The threads there are take the pieces of the missing ones.
    }
    scan();
    for (std::thread& t : threads)
        t.join();
    for (const TPiece& p : piece) {
        hits.insert(hits.end(), p.hits.begin(), p.hits.end());
        if (p.hit >= 0)
            return p.hit;
    }
    return -1;
}

namespace {

// FindTextForward for ENTRY from p (no limit) that also notes every TEXTURES tag it passes. A
// long stretch stops the warmer first: its parts take all cores.
bool FindEntryNotingTextures(const TFileImages& files, int32_t& p, TTexturesIndex& index,
                             TPageWarmer& warmer) {
    index.valid = false;
    const TFileImage& img = ImageForSearch(files, files.activeImage);
    // Candidates where both texts lie wholly in the image; the rest is FindTextForward's.
    const int64_t end =
        std::min<int64_t>(files.loadedSize, static_cast<int64_t>(img.Length()) -
                                                static_cast<int64_t>(kTextures.size()) + 1);
    if (p < 0 || p >= end)
        return FindTextForward(files, files.activeImage, -1, kEntry, p);
    const uint8_t* data = img.Data();
    index.hits.clear();
    // The next item is most often a few bytes away: a long stretch is split only when its first
    // part holds no ENTRY.
    const int64_t first = std::min(end, int64_t{p} + kPartBytes);
    int64_t hit = ScanStretch(data, p, first, index.hits);
    if (hit < 0 && first < end) {
        warmer.Stop();
        hit = ScanForEntryInParts(data, first, end,
                                  std::min<int64_t>({UsableCores(), 4, (end - first) / kPartBytes}),
                                  index.hits);
    }
    if (hit >= 0) {
        index = {true, p, static_cast<int32_t>(hit), std::move(index.hits)};
        p = static_cast<int32_t>(hit);
        return true;
    }
    index = {true, p, static_cast<int32_t>(end), std::move(index.hits)};
    int32_t rest = static_cast<int32_t>(end);
    if (!FindTextForward(files, files.activeImage, -1, kEntry, rest))
        return false;
    p = rest;
    return true;
}

// FindTextForward for TEXTURES (no limit), answered from the index where it covers the search.
bool FindTextures(const TFileImages& files, const TTexturesIndex& index, int32_t& pos) {
    // A search starting a little in front of the indexed stretch checks the gap itself.
    if (!index.valid || pos > index.to || pos < index.from - 64)
        return FindTextForward(files, files.activeImage, -1, kTextures, pos);
    if (pos < index.from) {
        int32_t q = pos;
        if (FindTextForward(files, files.activeImage, index.from, kTextures, q)) {
            pos = q;
            return true;
        }
    }
    const auto it = std::lower_bound(index.hits.begin(), index.hits.end(), pos);
    if (it != index.hits.end()) {
        pos = *it;
        return true;
    }
    int32_t rest = index.to;
    if (!FindTextForward(files, files.activeImage, -1, kTextures, rest))
        return false;
    pos = rest;
    return true;
}

// CountItems, keeping what its last ENTRY search saw: *noEntryFrom is where that search
// started when it failed (no ENTRY tag starts at or behind it), *textures the TEXTURES tags
// it passed.
int32_t CountItemsScan(const TFileImages& files, IHost& host, int32_t* noEntryFrom,
                       TTexturesIndex* textures) {
    int32_t count = 1;
    int32_t p = 0;
    TTexturesIndex scratch;
    TTexturesIndex& index = textures ? *textures : scratch;
    if (noEntryFrom)
        *noEntryFrom = std::numeric_limits<int32_t>::max();
    if (FindTextForward(files, files.activeImage, -1, "ANLAGEN", p)) {
        // The walk from item to item reads a page or so of each; meanwhile a spare core reads
        // the pages from the end of the file down, above all those of the pixel data behind the
        // items, which the search for one more ENTRY passes in full.
        const TFileImage& img = ImageForSearch(files, files.activeImage);
        TPageWarmer warmer(img.Data(), p,
                           std::min<int64_t>(files.loadedSize, static_cast<int64_t>(img.Length())));
        for (;;) {
            warmer.Follow(p);
            const int32_t from = p;
            if (!FindEntryNotingTextures(files, p, index, warmer)) {
                if (noEntryFrom)
                    *noEntryFrom = from;
                break;
            }
            ++count;
            int32_t size = 0;
            try {
                size = container::Int(files, int64_t{p} + 12);
            } catch (const RangeError&) {
                // The scan stops with a message at this item; it still gets its row.
                index.valid = false;
                break;
            }
            // Jumping size + 10 lands 6 bytes before the item's end, past nested ENTRY tags.
            const int64_t next = int64_t{p} + size + 10;
            if (next >= files.loadedSize) {
                index.valid = false;
                break;
            }
            p = static_cast<int32_t>(next);
        }
    }
    host.SetProgress(ProgressBar::Main, 0, count);
    return count;
}

}  // namespace

namespace {

// A row of AnlagenGrid and an item record (with its slot in itemList), as the budget counts
// them. A row counts as a block of its own with its cells, a little more than its cells take in
// the grid's one block of cells; the limits the budget sets stay as they were.
constexpr int64_t kRowBytes =
    2 * sizeof(std::vector<std::string>) + 16 + kAnlagenGridCols * sizeof(std::string);
constexpr int64_t kRecordBytes = sizeof(TItemRecord) + 16 + 2 * sizeof(std::unique_ptr<int>);

// A damaged file can hold an ENTRY tag every few bytes, and every one becomes a record of a few
// kilobytes and a grid row: such a table is refused before it is built.
void CheckItemCount(const TOpenBudget& budget, int64_t rows) {
    if (!budget.Fits(rows * (kRowBytes + kRecordBytes)))
        throw RangeError("Range check error: " + std::to_string(rows - 1) +
                         " items are more than a file of " + std::to_string(budget.FileSize()) +
                         " bytes can hold");
}

// The one record an item scan that keeps no records parses every item into: it starts each
// item as a new record would, and currentItem never points to it once the scan is over.
class TReusedRecord {
  public:
    explicit TReusedRecord(TContainerState& container) : container_(container) {}
    ~TReusedRecord() {
        if (record_ && container_.currentItem == record_.get())
            container_.currentItem = nullptr;
    }
    TReusedRecord(const TReusedRecord&) = delete;
    TReusedRecord& operator=(const TReusedRecord&) = delete;
    TItemRecord& Next() {
        if (!record_) {
            record_ = NewItemRecord();
        } else {
            // Built anew in place: its texts and block lists are freed, as a new record's
            // would never have been filled.
            static_assert(std::is_nothrow_default_constructible_v<TItemRecord>);
            std::destroy_at(record_.get());
            std::construct_at(record_.get());
        }
        return *record_;
    }

  private:
    TContainerState& container_;
    std::unique_ptr<TItemRecord> record_;
};

int64_t BlockRefBytes(const TContainerState& container) {
    int64_t bytes = 0;
    for (const TBlockRefList& list : container.BlockRefList)
        bytes += static_cast<int64_t>(list.Bytes());
    return bytes;
}

// Hands the budget to the graphics reader for the scan, and takes it back after.
struct TBudgetLoan {
    IHouseGraphicsReader* reader;
    TBudgetLoan(IHouseGraphicsReader* r, TOpenBudget& budget) : reader(r) {
        if (reader)
            reader->UseBudget(&budget);
    }
    ~TBudgetLoan() {
        if (reader)
            reader->UseBudget(nullptr);
    }
    TBudgetLoan(const TBudgetLoan&) = delete;
    TBudgetLoan& operator=(const TBudgetLoan&) = delete;
};

// The ENTRY tags of the items as the scan meets them, from pos on, as long as each item's size
// can be read and its end lies in the file; at most `most` of them.
std::vector<int32_t> ForeseeItems(const TFileImages& files, int32_t pos, int32_t noEntryFrom,
                                  size_t most) {
    std::vector<int32_t> positions;
    positions.reserve(most);
    const int64_t limit = noEntryFrom < files.loadedSize ? noEntryFrom : -1;
    try {
        while (positions.size() < most && pos < noEntryFrom &&
               FindTextForward(files, files.activeImage, limit, "ENTRY", pos)) {
            const int64_t end = int64_t{pos} + container::Int(files, int64_t{pos} + 12) + 12;
            if (end > files.loadedSize)
                break;
            positions.push_back(pos);
            const int32_t next = ClampPos(end - 5, files);
            if (next <= pos)
                break;
            pos = next;
        }
    } catch (const GildwerkError&) {
        // The scan meets the error itself.
    }
    return positions;
}

}  // namespace

int32_t CountItems(const TFileImages& files, IHost& host) {
    return CountItemsScan(files, host, nullptr, nullptr);
}

void BuildItemTable(const TFileImages& files, const TTextLists& texts, TContainerState& container,
                    IHost& host, IHouseGraphicsReader* graphics, bool keepRecords,
                    const TReadAheadOptions& readAhead) {
    TStringGrid& grid = container.AnlagenGrid;
    if (grid.ColCount() != kAnlagenGridCols || grid.RowCount() < 1)
        grid.SetSize(kAnlagenGridCols, 1);
    grid.SetRowCount(1);
    int32_t noEntryFrom = 0;
    TTexturesIndex textures;
    const int32_t count = CountItemsScan(files, host, &noEntryFrom, &textures);
    TOpenBudget budget(files.loadedSize);
    CheckItemCount(budget, count);
    budget.Charge(count * kRowBytes);
    grid.SetRowCount(count);
    const TBudgetLoan loan(graphics, budget);
    host.AddDebugLine("Creating item table info " + std::to_string(grid.RowCount()));

    int32_t a = 0;
    if (!FindTextForward(files, files.activeImage, -1, "ANLAGEN", a)) {
        host.AddDebugLine("No ANLAGEN tag found: the item table stays empty");
        throw ContainerError("Not a container: no ANLAGEN tag in the file (" +
                             std::to_string(files.loadedSize) + " bytes)");
    }
    // The scan starts 5 bytes in front of the tag, but never in front of the file.
    int32_t pos = std::max(a - 5, 0);
    FindTextForward(files, files.activeImage, -1, "ANLAGEN", pos);
    try {
        host.AddDebugLine("Anlagengrösse: " + std::to_string(ReadInt(files, 0, 4, 12)));
    } catch (const GildwerkError&) {
        RethrowWithContext("Container header: ");
    }

    const TextList& ids = texts.IdentifierList;
    for (const TChunkDesc& chunk : ChunkDescs())
        ListLine(ids, chunk.Number(), "IDENTIFIERS.txt");
    const TTypeLineIndex typeLines(texts);
    const TParseContext parse{files, texts, grid, &typeLines};
    int32_t lastScanPos = pos;
    int n = 0;
    TReusedRecord reused(container);
    if (keepRecords)
        container.itemList.reserve(container.itemList.size() + static_cast<size_t>(count));
    std::optional<TItemReadAhead> ahead;
    if ((readAhead.threads > 0 || !readAhead.scanReadsInline) && count - 1 >= readAhead.minItems)
        ahead.emplace(files, texts, typeLines, graphics,
                      ForeseeItems(files, pos, noEntryFrom, static_cast<size_t>(count - 1)),
                      readAhead);
    for (;;) {
        // The count's last search found no ENTRY tag starting at or behind noEntryFrom.
        const int64_t limit = noEntryFrom < files.loadedSize ? noEntryFrom : -1;
        if (pos >= noEntryFrom || !FindTextForward(files, files.activeImage, limit, "ENTRY", pos))
            break;
        const auto index = static_cast<size_t>(n);
        TItemAhead* read = ahead ? ahead->Take(index, pos) : nullptr;
        // An item read ahead is taken over only where all it charges fits the budget: the
        // scan reads any other one itself.
        const bool newRow = n + 1 >= grid.RowCount();
        int64_t recordHeap = 0;
        if (read) {
            recordHeap = read->recordHeap;
            if (!budget.Fits(kRecordBytes + (newRow ? kRowBytes : 0) + recordHeap + read->rowHeap +
                             (read->held ? graphics->PublishBytesBound(*read->held) : 0)))
                read = nullptr;
        }
        // Without records, an item read ahead stays where it was read until it is released.
        TItemRecord* record = nullptr;
        if (read && keepRecords)
            record = container.itemList.emplace_back(std::move(read->record)).get();
        else if (read)
            record = read->record.get();
        else
            record = keepRecords ? container.itemList.emplace_back(NewItemRecord()).get()
                                 : &reused.Next();
        TItemRecord& item = *record;
        container.currentItem = &item;
        ++n;
        int64_t itemEnd = 0;
        bool idKnown = read != nullptr;
        try {
            budget.Charge(kRecordBytes);
            if (!read) {
                ReadItemEntry(files, pos, item);
                idKnown = true;
            }
            // The item count of CountItems and the scan can differ on damaged files.
            if (n >= grid.RowCount()) {
                budget.Charge(kRowBytes);
                grid.SetRowCount(n + 1);
            }
            const int64_t refBytes = BlockRefBytes(container);
            if (read) {
                for (int c = 0; c < grid.ColCount(); ++c)
                    grid.Cell(c, n).swap(read->row[static_cast<size_t>(c)]);
                if (read->held)
                    graphics->Publish(*read->held, item);
                itemEnd = read->end;
            } else {
                TScanState scan;
                scan.row = n;
                scan.graphics = graphics;
                itemEnd = ParseItemChunks(parse, item, scan);
                recordHeap = RecordHeapBytes(item);
            }
            // What the item brought besides its record: texts, blocks, cells, block references.
            budget.Charge(recordHeap + HeapBytes(grid.Row(n)) + BlockRefBytes(container) -
                          refBytes);
        } catch (...) {
            if (read && !keepRecords)
                container.currentItem = nullptr;
            try {
                throw;
            } catch (const GildwerkError&) {
                RethrowWithContext("Item " + (idKnown ? std::to_string(item.entry.id) : "?") +
                                   " (ENTRY at position " + std::to_string(pos) + "): ");
            }
        }
        if (read && !keepRecords)
            container.currentItem = nullptr;
        if (ahead)
            ahead->Release(index);
        host.ProcessEvents();
        pos = ClampPos(itemEnd - 5, files);
        lastScanPos = pos;
        host.SetProgress(ProgressBar::Main, n, count);
    }

    // The pixel data of each zoom level lies in the TEXTURES chunks behind the last item; a
    // second tag closer than 100 bytes belongs to the first chunk's data.
    auto& zdb = container.zoomDataBase;
    int32_t p = lastScanPos;
    if (FindTextures(files, textures, p))
        zdb[0] = DataBase(p);
    else
        zdb[0] = lastScanPos;
    for (size_t z = 1; z < 3; ++z) {
        p = ClampPos(int64_t{p} + 100, files);
        if (FindTextures(files, textures, p))
            zdb[z] = DataBase(p);
    }
    host.AddDebugLine("Zoom high :" + PadNumber(zdb[0], 10, true));
    host.AddDebugLine("Zoom med  :" + PadNumber(zdb[1], 10, true));
    host.AddDebugLine("Zoom low  :" + PadNumber(zdb[2], 10, true));
}

}  // namespace gw
