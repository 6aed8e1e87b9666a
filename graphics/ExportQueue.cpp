#include "graphics/ExportQueue.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "graphics/PngWriter.h"

namespace gw {

TExportQueue::TExportQueue(IHost& host, int threads)
    : host_(host),
      // Without workers a file is installed as it is queued: one job is all it takes.
      inFlight_(threads >= 2 ? static_cast<size_t>(threads) * kJobsPerThread + 4 : 1) {
    jobs_.reserve(inFlight_);
    for (size_t i = 0; i < inFlight_; ++i) {
        jobs_.push_back(std::make_unique<TJob>());
        free_.push_back(jobs_.back().get());
    }
    if (threads >= 2) {
        workers_.reserve(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] { Work(); });
    }
}

TExportQueue::~TExportQueue() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        pending_.clear();
    }
    work_.notify_all();
    for (auto& t : workers_)
        t.join();
    // The jobs' staged files that were never installed go with the jobs.
}

void TExportQueue::Run(TJob& job) {
    thread_local TPngEncoder encoder;
    try {
        // Thousands of files that the next export writes again: forcing each to disk would
        // make a repeated export many times slower.
        switch (job.kind) {
            case TJobKind::Rgba: {
                const std::string& png = encoder.Encode(job.picture, TPngOptions::Export());
                job.staged.emplace(job.path, png, TFileSync::None, job.name);
                job.bytes = png.size();
                break;
            }
            case TJobKind::Keyed: {
                const std::string& png = encoder.EncodeKeyed(job.keyed, TPngOptions::Export());
                job.staged.emplace(job.path, png, TFileSync::None, job.name);
                job.bytes = png.size();
                break;
            }
            case TJobKind::Indexed: {
                const std::string& png =
                    encoder.EncodeIndexed(job.indexed, TPngOptions::ExportIndexed());
                job.staged.emplace(job.path, png, TFileSync::None, job.name);
                job.bytes = png.size();
                if (!job.indexed.alphaCarried) {
                    const std::string& alpha =
                        encoder.EncodeGrey(job.indexed.width, job.indexed.height, job.indexed.alpha,
                                           TPngOptions::ExportIndexed());
                    job.stagedAlpha.emplace(AlphaPictureName(job.path), alpha, TFileSync::None,
                                            job.alphaName);
                    job.bytes += alpha.size();
                }
                break;
            }
            case TJobKind::Bytes:
                job.staged.emplace(job.path, job.text, TFileSync::None, job.name);
                job.bytes = job.text.size();
                break;
        }
    } catch (...) {
        job.error = std::current_exception();
    }
}

void TExportQueue::Work() {
    std::vector<TJob*> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        work_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        --idleWorkers_;
        if (stop_)
            return;
        // Small pictures are taken a few at a time, leaving the other workers their share:
        // every turn of the lock may cost a wake-up.
        batch.clear();
        const size_t idle = static_cast<size_t>(idleWorkers_);
        const size_t share = (pending_.size() + idle) / (idle + 1);
        size_t bytes = 0;
        while (!pending_.empty() && batch.size() < std::min(share, kWakeJobs) &&
               (batch.empty() || bytes < kWakeBytes)) {
            TJob* job = pending_.front();
            pending_.pop_front();
            pendingBytes_ -= job->pictureBytes;
            bytes += job->pictureBytes;
            batch.push_back(job);
        }
        lock.unlock();
        for (TJob* job : batch)
            Run(*job);
        lock.lock();
        for (TJob* job : batch)
            job->done = true;
        InstallReady(lock);
    }
}

void TExportQueue::InstallReady(std::unique_lock<std::mutex>& lock) {
    if (installing_)
        return;  // that thread goes on to the files behind
    installing_ = true;
    std::vector<TJob*>& run = installRun_;
    while (!stop_ && !order_.empty()) {
        // The files made in a row at the front are installed in one turn of the lock.
        run.clear();
        for (TJob* job : order_) {
            if (!job->done || job->error)
                break;
            run.push_back(job);
        }
        if (run.empty()) {
            TJob* front = order_.front();
            if (front->done) {
                // Failed to encode; it stays at the front: nothing behind it is installed.
                front->ended.store(true, std::memory_order_release);
            }
            break;
        }
        lock.unlock();
        size_t installed = 0;
        std::exception_ptr error;
        for (TJob* job : run) {
            try {
                job->staged->Install();
                ++job->filesInstalled;
                if (job->stagedAlpha) {
                    job->stagedAlpha->Install();
                    ++job->filesInstalled;
                }
            } catch (...) {
                error = std::current_exception();
                break;
            }
            // Freed where they were made, mostly: a free elsewhere waits for this thread's heap.
            job->staged.reset();
            job->stagedAlpha.reset();
            ++installed;
        }
        lock.lock();
        for (size_t i = 0; i < installed; ++i) {
            order_.pop_front();
            ++jobsInstalled_;
            run[i]->ended.store(true, std::memory_order_release);
        }
        if (error) {
            // It stays at the front: nothing behind it is installed.
            TJob* failed = run[installed];
            failed->error = error;
            failed->ended.store(true, std::memory_order_release);
            break;
        }
    }
    installing_ = false;
    if (callerWaiting_ && CallerMayGoOn())
        done_.notify_one();
}

bool TExportQueue::CallerMayGoOn() const {
    // A job's error is set by the thread running it before it is done.
    return order_.empty() || (order_.front()->done && order_.front()->error) ||
           jobsInstalled_ - jobsFreedSeen_ >= waitBatch_;
}

TTargetName TExportQueue::NameOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    auto it = folders_.find(folder.native());
    if (it == folders_.end()) {
        // A folder of more names than this is not worth holding them all: its files are
        // looked at one by one.
        constexpr size_t kMaxNames = 1'000'000;
        std::optional<std::unordered_set<std::string>> names;
        if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
            names.emplace();
            for (;;) {
                errno = 0;
                const dirent* e = ::readdir(dir);
                if (!e) {
                    // A listing cut short says nothing of the names it did not reach.
                    if (errno != 0)
                        names.reset();
                    break;
                }
                if (names->size() == kMaxNames) {
                    names.reset();
                    break;
                }
                names->emplace(e->d_name);
            }
            ::closedir(dir);
        }
        it = folders_.emplace(folder.native(), std::move(names)).first;
    }
    const auto& names = it->second;
    return names && !names->contains(path.filename().native()) ? TTargetName::New
                                                               : TTargetName::Unknown;
}

void TExportQueue::AddDebugLine(std::string_view line) {
    if (failed_)
        return;
    if (entries_.empty())
        host_.AddDebugLine(line);
    else
        entries_.push_back({TKind::Debug, nullptr, std::string(line)});
}

void TExportQueue::ShowMessage(std::string_view text) {
    if (failed_)
        return;
    if (entries_.empty())
        host_.ShowMessage(text);
    else
        entries_.push_back({TKind::Message, nullptr, std::string(text)});
}

void TExportQueue::SetProgress(ProgressBar bar, int position, int max) {
    if (failed_)
        return;
    if (entries_.empty())
        host_.SetProgress(bar, position, max);
    else
        entries_.push_back({TKind::Progress, nullptr, {}, bar, position, max});
}

void TExportQueue::Submit(TRgbaImage& picture, std::filesystem::path path) {
    const size_t bytes = picture.pixels.size() * sizeof(TRgba);
    Queue(std::move(path), bytes, [&](TJob& job) {
        job.kind = TJobKind::Rgba;
        std::swap(job.picture, picture);
    });
}

void TExportQueue::Submit(TIndexedImage& picture, std::filesystem::path path) {
    const size_t bytes = picture.index.size() + picture.alpha.size();
    Queue(std::move(path), bytes, [&](TJob& job) {
        job.kind = TJobKind::Indexed;
        std::swap(job.indexed, picture);
        // The caller's next picture starts from the same palette and settings.
        picture.palette = job.indexed.palette;
        picture.transparentIndex = job.indexed.transparentIndex;
    });
}

void TExportQueue::Submit(TKeyedImage& picture, std::filesystem::path path) {
    const size_t bytes = picture.keys.size();
    Queue(std::move(path), bytes, [&](TJob& job) {
        job.kind = TJobKind::Keyed;
        std::swap(job.keyed, picture);
    });
}

void TExportQueue::SubmitBytes(std::string bytes, std::filesystem::path path) {
    const size_t size = bytes.size();
    Queue(std::move(path), size, [&](TJob& job) {
        job.kind = TJobKind::Bytes;
        job.text = std::move(bytes);
    });
}

template <class F>
void TExportQueue::Queue(std::filesystem::path path, size_t pictureBytes, F fill) {
    if (failed_)
        return;
    if (free_.empty())
        Pump(false, true);  // waits for files to be installed, or throws
    TJob* job = free_.back();
    free_.pop_back();
    keptBytes_ -= job->keptBytes;
    ++submitted_;
    fill(*job);
    job->name = NameOf(path);
    job->alphaName = job->kind == TJobKind::Indexed && !job->indexed.alphaCarried
                         ? NameOf(AlphaPictureName(path))
                         : TTargetName::Unknown;
    job->path = std::move(path);
    job->staged.reset();
    job->stagedAlpha.reset();
    job->error = nullptr;
    job->bytes = 0;
    job->done = false;
    job->filesInstalled = 0;
    job->ended.store(false, std::memory_order_relaxed);
    job->pictureBytes = pictureBytes;
    bytesInFlight_ += job->pictureBytes;
    entries_.push_back({TKind::File, job, {}});
    if (workers_.empty()) {
        Run(*job);
        job->done = true;
        std::unique_lock lock(mutex_);
        order_.push_back(job);
        InstallReady(lock);
    } else {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            jobsFreedSeen_ = jobsFreed_;
            order_.push_back(job);
            pending_.push_back(job);
            pendingBytes_ += pictureBytes;
            wake =
                idleWorkers_ > 0 && (pending_.size() >= kWakeJobs || pendingBytes_ >= kWakeBytes);
        }
        if (wake)
            work_.notify_one();
    }
    Pump(false, false);
    // Large pictures are not made ahead: the next one waits until these are written.
    while (bytesInFlight_ > kMaxBytesInFlight)
        Pump(false, true);
}

void TExportQueue::Finish() {
    if (!failed_)
        Pump(true, false);
}

void TExportQueue::Pump(bool waitAll, bool waitOne) {
    bool freed = false;
    while (!entries_.empty()) {
        TEntry& e = entries_.front();
        switch (e.kind) {
            case TKind::Debug:
                host_.AddDebugLine(e.text);
                break;
            case TKind::Message:
                host_.ShowMessage(e.text);
                break;
            case TKind::Progress:
                host_.SetProgress(e.bar, e.position, e.max);
                break;
            case TKind::File: {
                TJob* job = e.job;
                if (!job->ended.load(std::memory_order_acquire)) {
                    if (!waitAll && (!waitOne || freed))
                        return;
                    std::unique_lock lock(mutex_);
                    jobsFreedSeen_ = jobsFreed_;
                    // Half of the files in flight: many small pictures, or a few large ones
                    // (the next large one is decoded as soon as one is written).
                    waitBatch_ = std::max<int64_t>(1, static_cast<int64_t>(order_.size()) / 2);
                    // Whatever waits is encoded before this thread sleeps.
                    if (!pending_.empty() && idleWorkers_ > 0)
                        work_.notify_all();
                    callerWaiting_ = true;
                    done_.wait(lock, [this] { return CallerMayGoOn(); });
                    callerWaiting_ = false;
                    continue;
                }
                // Whatever happens to this file, its job is free again afterwards; the memory
                // of a large picture is given back rather than kept for the next, and so is
                // any beyond what the free jobs may keep between them.
                entries_.pop_front();
                free_.push_back(job);
                ++jobsFreed_;
                bytesInFlight_ -= job->pictureBytes;
                job->keptBytes = job->picture.pixels.capacity() * sizeof(TRgba) +
                                 job->indexed.index.capacity() + job->indexed.alpha.capacity() +
                                 job->keyed.keys.capacity() + job->text.capacity();
                if (job->keptBytes > kKeepPictureBytes ||
                    keptBytes_ + job->keptBytes > kKeepBytes) {
                    job->picture = TRgbaImage();
                    job->indexed = TIndexedImage();
                    job->keyed = TKeyedImage();
                    std::string().swap(job->text);
                    job->keptBytes = 0;
                }
                keptBytes_ += job->keptBytes;
                files_ += job->filesInstalled;
                job->staged.reset();
                job->stagedAlpha.reset();
                if (job->error) {
                    // The job stays at the front of the order, which workers look at.
                    failed_ = true;
                    std::rethrow_exception(job->error);
                }
                bytes_ += static_cast<int64_t>(job->bytes);
                freed = true;
                continue;
            }
        }
        entries_.pop_front();
    }
}

}  // namespace gw
