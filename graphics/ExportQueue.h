#pragma once
// The files of a bitmap export, encoded and written on worker threads and given their names
// in the order the export made them, by the worker that finds a file's turn come. The queue
// is also the export's host: debug lines, messages and progress wait behind the files made
// before them, so that whoever watches sees them in the same order, and after a failed file
// nothing that came later. Lines are shown on the caller's thread only.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Host.h"
#include "core/StagedFile.h"
#include "graphics/IndexedImage.h"
#include "graphics/RgbaImage.h"

namespace gw {

class TExportQueue final : public IHost {
  public:
    // threads < 2: every file is encoded and written by the caller's thread at Submit.
    TExportQueue(IHost& host, int threads);
    // Stops the workers; files not installed yet are removed, queued lines are dropped.
    ~TExportQueue() override;
    TExportQueue(const TExportQueue&) = delete;
    TExportQueue& operator=(const TExportQueue&) = delete;

    void AddDebugLine(std::string_view line) override;
    void ShowMessage(std::string_view text) override;
    void SetProgress(ProgressBar bar, int position, int max) override;
    void ProcessEvents() override { host_.ProcessEvents(); }
    bool CancelRequested() override { return host_.CancelRequested(); }

    // Queues the picture as the PNG file `path`, taking its pixels; `picture` gets the memory
    // of an earlier one back to draw the next into. Shows the lines whose turn has come;
    // throws the first failure in order (encode or write), after which nothing more is shown.
    void Submit(TRgbaImage& picture, std::filesystem::path path);
    // The same for an indexed picture (EncodeIndexed); unless its alpha is carried by the
    // indices, its alpha plane follows as AlphaPictureName(path), installed right after it.
    void Submit(TIndexedImage& picture, std::filesystem::path path);
    // The same for a keyed picture (EncodeKeyed).
    void Submit(TKeyedImage& picture, std::filesystem::path path);
    // A file of the given bytes (a sheet's frame list), in its turn among the pictures.
    void SubmitBytes(std::string bytes, std::filesystem::path path);
    // Installs every queued file and shows every queued line, in order. Throws as Submit.
    void Finish();

    int64_t FilesWritten() const { return files_; }
    // Files handed to Submit: written now or by Finish, unless a file before them fails.
    int64_t FilesSubmitted() const { return submitted_; }
    int64_t BytesWritten() const { return bytes_; }

  private:
    enum class TJobKind { Rgba, Indexed, Keyed, Bytes };
    struct TJob {
        TJobKind kind = TJobKind::Rgba;
        TRgbaImage picture;
        TIndexedImage indexed;
        TKeyedImage keyed;
        std::string text;
        std::filesystem::path path;
        TTargetName name = TTargetName::Unknown;
        TTargetName alphaName = TTargetName::Unknown;
        std::optional<TStagedFile> staged;
        std::optional<TStagedFile> stagedAlpha;  // an indexed picture's alpha plane
        size_t bytes = 0;
        size_t pictureBytes = 0;
        size_t keptBytes = 0;  // of pixel memory, while the job is free
        // Guarded by mutex_ once queued: made (or failed), and how many files of it have
        // their names. `ended` is set last, when it is installed or has failed, so that the
        // caller's thread can look without the lock.
        std::exception_ptr error;
        bool done = false;
        int filesInstalled = 0;
        std::atomic<bool> ended = false;
    };
    enum class TKind { File, Debug, Message, Progress };
    struct TEntry {
        TKind kind;
        TJob* job = nullptr;
        std::string text;
        ProgressBar bar = ProgressBar::Save;
        int position = 0;
        int max = 0;
    };

    static void Run(TJob& job);
    // Takes a free job (waiting for one), fills it by `fill` and queues it.
    template <class F>
    void Queue(std::filesystem::path path, size_t pictureBytes, F fill);
    void Work();
    // Gives the files at the front of the order their names while their turn has come, one
    // thread at a time; stops at a failed file, which stays at the front.
    void InstallReady(std::unique_lock<std::mutex>& lock);
    // Whether the caller's thread, waiting for files, has something to do again: a batch of
    // jobs to free, every file installed, or a failure to report.
    bool CallerMayGoOn() const;
    // Shows what is ready from the front and frees the jobs of the installed files; waitOne:
    // at least one file (waiting for it when it is not installed yet); waitAll: everything.
    void Pump(bool waitAll, bool waitOne);
    // Whether a file in the folder of `path` is new: the folder's names are listed the first
    // time a file goes into it.
    TTargetName NameOf(const std::filesystem::path& path);

    IHost& host_;
    std::deque<TEntry> entries_;
    int64_t jobsFreed_ = 0;
    std::vector<std::unique_ptr<TJob>> jobs_;
    std::vector<TJob*> free_;
    // Pictures made ahead of their install: at most inFlight_ of them, and once their pixels
    // pass kMaxBytesInFlight the export waits for them (one huge block is written before the
    // next is decoded). A free job keeps up to kKeepPictureBytes of pixel memory for reuse,
    // the free jobs up to kKeepBytes between them. The caller's thread, once it waits, sleeps
    // until half of the files then in flight are installed.
    static constexpr size_t kJobsPerThread = 32;
    static constexpr size_t kMaxBytesInFlight = size_t{32} << 20;
    static constexpr size_t kKeepPictureBytes = size_t{4} << 20;
    static constexpr size_t kKeepBytes = size_t{64} << 20;
    // A sleeping worker is woken once this many pictures or pixel bytes wait for it: waking
    // a thread costs about as much as encoding a small picture.
    static constexpr size_t kWakeJobs = 4;
    static constexpr size_t kWakeBytes = size_t{256} << 10;
    size_t inFlight_;
    size_t bytesInFlight_ = 0;
    size_t keptBytes_ = 0;
    int64_t files_ = 0;
    int64_t submitted_ = 0;
    int64_t bytes_ = 0;
    bool failed_ = false;
    // The names in each folder written to, when the folder could be listed.
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> folders_;

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    // Guarded by mutex_: jobs to encode, jobs not installed yet in their order, the jobs
    // installed, and the caller's count of jobs freed when it last looked.
    std::deque<TJob*> pending_;
    size_t pendingBytes_ = 0;
    std::deque<TJob*> order_;
    int64_t jobsInstalled_ = 0;
    int64_t jobsFreedSeen_ = 0;
    int64_t waitBatch_ = 1;  // installed jobs the waiting caller's thread sleeps for
    bool installing_ = false;
    std::vector<TJob*> installRun_;  // the installing thread's, kept for the next
    bool callerWaiting_ = false;
    int idleWorkers_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace gw
