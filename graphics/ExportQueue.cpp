#include "graphics/ExportQueue.h"

#include <algorithm>

#include "graphics/PngWriter.h"

namespace gw {

TExportQueue::TExportQueue(IHost& host, int threads)
    : host_(host), inFlight_(static_cast<size_t>(std::max(threads, 1)) * 4 + 4) {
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
                job.staged.emplace(job.path, png, TFileSync::None);
                job.bytes = png.size();
                break;
            }
            case TJobKind::Keyed: {
                const std::string& png = encoder.EncodeKeyed(job.keyed, TPngOptions::Export());
                job.staged.emplace(job.path, png, TFileSync::None);
                job.bytes = png.size();
                break;
            }
            case TJobKind::Indexed: {
                const std::string& png =
                    encoder.EncodeIndexed(job.indexed, TPngOptions::ExportIndexed());
                job.staged.emplace(job.path, png, TFileSync::None);
                job.bytes = png.size();
                if (!job.indexed.alphaCarried) {
                    const std::string& alpha =
                        encoder.EncodeGrey(job.indexed.width, job.indexed.height, job.indexed.alpha,
                                           TPngOptions::ExportIndexed());
                    job.stagedAlpha.emplace(AlphaPictureName(job.path), alpha, TFileSync::None);
                    job.bytes += alpha.size();
                }
                break;
            }
            case TJobKind::Bytes:
                job.staged.emplace(job.path, job.text, TFileSync::None);
                job.bytes = job.text.size();
                break;
        }
    } catch (...) {
        job.error = std::current_exception();
    }
}

void TExportQueue::Work() {
    for (;;) {
        TJob* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stop_ || !pending_.empty(); });
            if (stop_)
                return;
            job = pending_.front();
            pending_.pop_front();
        }
        Run(*job);
        {
            const std::lock_guard lock(mutex_);
            job->done = true;
        }
        done_.notify_one();
    }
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
        Pump(false, true);  // waits for the oldest file to be installed, or throws
    TJob* job = free_.back();
    free_.pop_back();
    ++submitted_;
    fill(*job);
    job->path = std::move(path);
    job->staged.reset();
    job->stagedAlpha.reset();
    job->error = nullptr;
    job->bytes = 0;
    job->done = false;
    job->pictureBytes = pictureBytes;
    bytesInFlight_ += job->pictureBytes;
    entries_.push_back({TKind::File, job, {}});
    if (workers_.empty()) {
        Run(*job);
        job->done = true;
    } else {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(job);
        }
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
    bool installed = false;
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
                {
                    std::unique_lock lock(mutex_);
                    if (!job->done) {
                        if (!waitAll && (!waitOne || installed))
                            return;
                        done_.wait(lock, [job] { return job->done; });
                    }
                }
                // Whatever happens to this file, its job is free again afterwards; the memory
                // of a large picture is given back rather than kept for the next.
                entries_.pop_front();
                free_.push_back(job);
                bytesInFlight_ -= job->pictureBytes;
                if (job->picture.pixels.capacity() * sizeof(TRgba) > kKeepPictureBytes)
                    job->picture = TRgbaImage();
                if (job->indexed.index.capacity() + job->indexed.alpha.capacity() >
                    kKeepPictureBytes)
                    job->indexed = TIndexedImage();
                if (job->keyed.keys.capacity() > kKeepPictureBytes)
                    job->keyed = TKeyedImage();
                if (job->text.capacity() > kKeepPictureBytes)
                    std::string().swap(job->text);
                try {
                    if (job->error)
                        std::rethrow_exception(job->error);
                    job->staged->Install();
                    ++files_;
                    if (job->stagedAlpha) {
                        job->stagedAlpha->Install();
                        ++files_;
                    }
                } catch (...) {
                    failed_ = true;
                    job->error = nullptr;
                    job->staged.reset();
                    job->stagedAlpha.reset();
                    throw;
                }
                job->staged.reset();
                job->stagedAlpha.reset();
                bytes_ += static_cast<int64_t>(job->bytes);
                installed = true;
                continue;
            }
        }
        entries_.pop_front();
    }
}

}  // namespace gw
