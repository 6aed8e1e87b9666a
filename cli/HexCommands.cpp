// hexdump: the hex list of a file; find: every position of a text; stats: the chunk overview of
// a container; occurrences: the bytes behind a text in every item, or in a file.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "cli/Cli.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "hexview/HexListing.h"
#include "hexview/Occurrences.h"
#include "hexview/Statistics.h"
#include "session/OpenContainer.h"

namespace gw::cli {

namespace {

// Lines to standard output, LF ended, in large writes. A failed write is a FileError.
class TStdoutSink : public TLineSink {
  public:
    // A flush follows as soon as the size reaches kFlushAt, so the buffer holds less than that
    // before an append. The extra 4096 bytes let a line of up to 4095 characters and its line end
    // fit without reallocation.
    TStdoutSink() { buffer_.reserve(kFlushAt + 4096); }
    void AddLine(std::string_view line) override {
        buffer_.append(line);
        buffer_ += '\n';
        if (buffer_.size() >= kFlushAt)
            Flush();
    }
    // Unlike AddLine this adds no line end; the block has to bring its own.
    void AddLines(std::string_view block) override {
        // A large block skips the copy only while the buffer is empty. With lines still waiting it
        // is appended behind them, or it would overtake them in the output.
        if (buffer_.empty() && block.size() >= kFlushAt) {
            Write(block);
            return;
        }
        buffer_.append(block);
        if (buffer_.size() >= kFlushAt)
            Flush();
    }
    // There is no destructor that writes the rest, so whoever fills the sink has to call this at
    // the end, as RunListing does.
    void Flush() {
        Write(buffer_);
        buffer_.clear();
    }

  private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    static void Write(std::string_view bytes) {
        // write() may take fewer bytes than offered: if 60 of 100 are accepted, remove_prefix
        // leaves 40 for the next round. A call interrupted by a signal is repeated with the same
        // bytes.
        while (!bytes.empty()) {
            const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            // A result of 0 counts as a failure as well, since the loop would otherwise go round
            // without progress.
            if (n <= 0)
                throw FileError(std::string("Cannot write to standard output: ") +
                                (n < 0 ? std::strerror(errno) : "nothing written"));
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    std::string buffer_;
};

// Runs a listing; the lines made before an error are written before the error goes on.
template <typename F>
int RunListing(F&& listing) {
    TStdoutSink out;
    try {
        listing(out);
    } catch (const GildwerkError&) {
        // A failure of this flush is swallowed so that the listing's own error is the one
        // reported; the throw below passes on the outer exception.
        try {
            out.Flush();
        } catch (const GildwerkError&) {
        }
        throw;
    }
    // Outside the try, so a failed last write goes straight to the caller and is not attempted a
    // second time.
    out.Flush();
    return 0;
}

// Loads a file as the hex window's "File:" choice does. Empty when it does not exist (the
// message has been shown).
std::optional<std::span<const uint8_t>> LoadFile(CliContext& ctx, const std::string& file) {
    TFileImages& files = ctx.ws.files;
    // Set before loading, so that the file goes into the side image read below and not into the
    // container's.
    files.activeImage = kSideImage;
    if (!LoadFileImage(files, ctx.ws.Host(), ctx.ws.texts, PathFromUtf8(file)))
        return std::nullopt;
    // The span owns nothing: it points into ws.files and holds until that image is loaded anew or
    // released. Its length is loadedSize. Callers test the optional, not the length, so a span of
    // zero bytes would still count as loaded.
    return std::span<const uint8_t>(files.sideImage().Data(),
                                    static_cast<size_t>(files.loadedSize));
}

// Opens a container as the open button does. Empty when it does not exist.
std::optional<std::span<const uint8_t>> OpenFile(CliContext& ctx, const std::string& container) {
    // Besides the bytes returned, the opening fills ws.container, whose grid and item list the
    // stats and occurrences commands read together with them. autoCheck keeps its default, as
    // these commands offer no flag for it.
    Workspace& ws = ctx.ws;
    TOpenOptions open;
    open.writeSettings = false;
    const bool ok = OpenContainer(ws, PathFromUtf8(container), open);
    ctx.host.SetProgress(ProgressBar::Main, 0, 0);
    if (!ok)
        return std::nullopt;
    return std::span<const uint8_t>(ws.files.containerImage().Data(),
                                    static_cast<size_t>(ws.files.loadedSize));
}

// One record serves the four subcommands; path and text are shared, while the line geometry goes
// to dump for the hex list and to form for the occurrences.
struct HexOptions {
    std::string path;
    std::string text;
    THexDumpParams dump;
    TOccurrenceForm form;
    bool file = false;
};

// A missing file is an error of the command (exit code 1), not of its usage.
CLI::Option* AddPath(CLI::App* cmd, HexOptions& o, const char* name, const char* help) {
    return cmd->add_option(name, o.path, help)->required();
}

void AddText(CLI::App* cmd, HexOptions& o, const char* help) {
    // A validator returns an empty string for a valid value and the error text otherwise.
    cmd->add_option("text", o.text, help)->required()->check([](const std::string& t) {
        return t.empty() ? "TEXT is empty" : std::string();
    });
}

// The references are bound to the options and written during parsing, so callers must pass fields
// that live that long, not locals.
void AddGeometry(CLI::App* cmd, int32_t& lineLength, int32_t& padding) {
    cmd->add_option("--line-length", lineLength, "Bytes per line")
        ->check(CLI::Range(8, 512))
        ->type_name("L")
        ->capture_default_str();
    cmd->add_option("--padding", padding,
                    "The bytes start P bytes further on (the hex list: each line holds P bytes "
                    "more and overlaps the next by P)")
        ->type_name("P")
        ->capture_default_str();
}

}  // namespace

void RegisterHexCommands(CLI::App& app, CliContext& ctx) {
    auto opts = std::make_shared<HexOptions>();

    CLI::App* hexdump = app.add_subcommand(
        "hexdump", "Print the hex list of a file: position, bytes in hex, bytes as characters");
    AddPath(hexdump, *opts, "file", "The file to list");
    hexdump->add_option("--start", opts->dump.hexStart, "Position of the first byte (decimal)")
        ->type_name("N")
        ->capture_default_str();
    AddGeometry(hexdump, opts->dump.hexLineLength, opts->dump.padding);
    hexdump->add_option("--lines", opts->dump.hexLineCount, "Lines at most")
        ->check(CLI::NonNegativeNumber)
        ->type_name("K")
        ->capture_default_str();
    hexdump->callback([&ctx, opts] {
        ctx.action = [&ctx, opts] {
            const auto data = LoadFile(ctx, opts->path);
            if (!data)
                return 1;
            // Capturing by reference is enough here, because RunListing calls the listing before
            // it returns, while data and opts still exist.
            return RunListing([&](TLineSink& out) { ShowHexDump(*data, opts->dump, out); });
        };
    });

    CLI::App* find = app.add_subcommand(
        "find",
        "Print every position of TEXT in a file (each 20 or more bytes behind the "
        "previous one), then \"Found \" and their count");
    AddPath(find, *opts, "file", "The file to search");
    AddText(find, *opts, "The text to find, byte for byte and case-sensitive");
    find->callback([&ctx, opts] {
        ctx.action = [&ctx, opts] {
            const auto data = LoadFile(ctx, opts->path);
            if (!data)
                return 1;
            return RunListing([&](TLineSink& out) { ListOccurrences(*data, opts->text, out); });
        };
    });

    CLI::App* stats = app.add_subcommand(
        "stats", "Open the container and print for every item which chunk names it holds");
    AddPath(stats, *opts, "container", "The container (Anlagen.dat or Anlagen.addon)");
    stats->callback([&ctx, opts] {
        ctx.action = [&ctx, opts] {
            const auto data = OpenFile(ctx, opts->path);
            if (!data)
                return 1;
            return RunListing([&](TLineSink& out) {
                ShowBigStatistics(*data, ctx.ws.container.AnlagenGrid, out);
            });
        };
    });

    CLI::App* occurrences =
        app.add_subcommand("occurrences",
                           "Print the bytes behind TEXT in every item of the container, or with "
                           "--file at every position in a file");
    AddPath(occurrences, *opts, "path", "The container, or with --file any file");
    AddText(occurrences, *opts, "The text to find (3 characters or more; 2 with --file)");
    CLI::Option* fileFlag =
        occurrences->add_flag("--file", opts->file, "PATH is a file to search, not a container");
    // The exclusion makes --title-only together with --file a usage error, as the title belongs to
    // an item of a container.
    occurrences
        ->add_flag("--title-only", opts->form.titleOnly,
                   "Lines start with the ID and the title; the characters only with --with-text")
        ->excludes(fileFlag);
    occurrences->add_flag("--with-text", opts->form.withText,
                          "Print the bytes as characters as well (always without --title-only "
                          "for a container)");
    AddGeometry(occurrences, opts->form.lineLength, opts->form.padding);
    occurrences->callback([&ctx, opts] {
        // The minimum depends on --file, which may come after TEXT on the command line, so it is
        // checked once the options are parsed and not by a validator on TEXT. The size counts
        // bytes: an umlaut in UTF-8 counts as two.
        const size_t minimum = opts->file ? kMinFileSearchText : kMinItemSearchText;
        if (opts->text.size() < minimum)
            throw CLI::ValidationError("TEXT",
                                       "needs " + std::to_string(minimum) + " characters or more");
        ctx.action = [&ctx, opts] {
            // The two branches fill different images: a plain file goes to the side image and is
            // searched as a whole, a container is opened and searched with its grid and item list.
            if (opts->file) {
                const auto data = LoadFile(ctx, opts->path);
                if (!data)
                    return 1;
                return RunListing([&](TLineSink& out) {
                    ShowFileOccurrences(*data, opts->text, opts->form, out);
                });
            }
            const auto data = OpenFile(ctx, opts->path);
            if (!data)
                return 1;
            return RunListing([&](TLineSink& out) {
                ShowItemOccurrences(*data, ctx.ws.container.AnlagenGrid, ctx.ws.container.itemList,
                                    opts->text, opts->form, out);
            });
        };
    });
}

}  // namespace gw::cli
