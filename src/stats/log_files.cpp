/*
 * Reads one log from disk and hands it to a sink line by line. ReadLogFile reads the first two
 * bytes to choose between plain text and gzip, then passes the bytes, inflated or as they are,
 * through one LineSplitter. Finish must follow the last Feed, or a last line without LF would be
 * lost. A failed read looks like the end of the file to the loops, so its errno is kept aside and
 * checked at the end.
 */
#include "stats/log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/gzip_stream.h"

namespace kavro::stats {

namespace {

constexpr std::size_t kReadSize = 65536;

// An open descriptor, closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }

  private:
    int fd_;
};

// Up to size bytes; 0 at the end. A read error sets error and ends the file.
std::size_t ReadSome(int fd, std::uint8_t* buf, std::size_t size, int& error) {
    for (;;) {
        const ssize_t n = read(fd, buf, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        error = errno;
        return 0;
    }
}

}  // namespace

void LineSplitter::Feed(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t lf = piece.find('\n');
        const std::string_view part = piece.substr(0, lf);
        if (!cut_) {
            // With 4090 bytes held, room is 6: a part of 10 bytes adds 6 and sets cut_. A line of
            // exactly 4096 bytes is whole, so cut_ stays false.
            const std::size_t room = kMaxLogLine - line_.size();
            line_.append(part.substr(0, room));
            cut_ = part.size() > room;
        }
        if (lf == std::string_view::npos) return;
        sink_(line_);
        line_.clear();
        cut_ = false;
        piece.remove_prefix(lf + 1);
    }
}

void LineSplitter::Finish() {
    // Text that ends in LF leaves line_ empty here, so no extra empty line is handed on.
    if (!line_.empty()) sink_(line_);
    line_.clear();
    cut_ = false;
}

std::optional<std::string> ReadLogFile(const std::string& path, const LineSink& sink) {
    // A log is a regular file: a FIFO or a device named by mistake would
    // hold the run up, and a folder has no lines.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return std::string(std::strerror(errno));
    struct stat st {};
    if (fstat(file.get(), &st) != 0) return std::string(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return std::string("not a regular file");

    std::vector<std::uint8_t> buf(kReadSize);
    int error = 0;
    std::size_t filled = ReadSome(file.get(), buf.data(), 2, error);
    // A read may give one byte where two were asked for; the second is fetched before the format
    // is judged.
    if (filled == 1) filled += ReadSome(file.get(), buf.data() + 1, 1, error);
    const std::string_view head(reinterpret_cast<const char*>(buf.data()), filled);

    LineSplitter lines(sink);
    std::optional<std::string> fault;
    if (formats::LooksLikeGzip(head)) {
        bool headGiven = false;
        const formats::GzipSource source = [&](std::uint8_t* out, std::size_t size) {
            // The two bytes already read are given back first, since the descriptor now stands
            // behind them.
            if (!headGiven) {
                headGiven = true;
                std::memcpy(out, head.data(), head.size());
                return head.size();
            }
            return ReadSome(file.get(), out, size, error);
        };
        const formats::GzipSink text = [&lines](std::string_view piece) { lines.Feed(piece); };
        fault = formats::Gunzip(source, text);
        if (fault) fault = "compressed data " + *fault;
    } else {
        lines.Feed(head);
        for (std::size_t n; (n = ReadSome(file.get(), buf.data(), buf.size(), error)) > 0;) {
            lines.Feed(std::string_view(reinterpret_cast<const char*>(buf.data()), n));
        }
    }
    lines.Finish();
    // The read error goes before fault: a read that fails also ends the compressed data early, and
    // errno names the cause.
    if (error != 0) return std::string(std::strerror(error));
    return fault;
}

}  // namespace kavro::stats
