// Reader of the reply packet KAVRO writes.
#include "formats/packet_reader.h"

#include <cstdio>
#include <new>

namespace kavro::formats {

namespace {

// The most of a text line StreamPacket holds at once.
constexpr std::size_t kStreamPieceSize = 1u << 16;

// The bytes of a packet in memory.
class StringSource {
  public:
    explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
    int Get() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : EOF; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// The bytes of a packet in a stream, read as they are needed.
class FileSource {
  public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    int Get() { return std::getc(file_); }

  private:
    std::FILE* file_;
};

// Reads fields front to back from a source; the first failure stops it and
// keeps the message, so the decoder checks only once per section. Nothing
// is read twice, so a packet of any size streams through.
template <typename Source>
class Reader {
  public:
    explicit Reader(Source& source) : source_(source) {}

    std::size_t offset() const { return pos_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void Fail(const std::string& what, std::size_t at) {
        if (!failed()) error_ = what + " at offset " + std::to_string(at);
    }

    // The next byte, or EOF at the end of the bytes.
    int Get() {
        const int c = source_.Get();
        if (c != EOF) ++pos_;
        return c;
    }

    // Reads n bytes into out; false, with "packet cut short" at the end of
    // the bytes, when fewer are left.
    bool Take(std::size_t n, unsigned char* out) {
        if (failed()) return false;
        for (std::size_t i = 0; i < n; ++i) {
            const int c = Get();
            if (c == EOF) {
                Fail("packet cut short", pos_);
                return false;
            }
            out[i] = static_cast<unsigned char>(c);
        }
        return true;
    }

    std::uint8_t U8() {
        unsigned char b = 0;
        return Take(1, &b) ? b : 0;
    }

    std::uint16_t U16() {
        unsigned char b[2] = {};
        if (!Take(2, b)) return 0;
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }

    template <std::size_t N>
    std::array<std::uint8_t, N> Bytes() {
        std::array<std::uint8_t, N> out{};
        if (!Take(N, out.data())) out.fill(0);
        return out;
    }

    // A fixed field holding a text and its NUL.
    std::string FixedText(std::size_t width, const char* what) {
        const std::size_t start = pos_;
        std::string field(width, '\0');
        if (!Take(width, reinterpret_cast<unsigned char*>(field.data()))) return {};
        const std::size_t nul = field.find('\0');
        if (nul == std::string::npos) {
            Fail(std::string(what) + " not terminated", start);
            return {};
        }
        field.resize(nul);
        return field;
    }

    // A NUL-terminated text of at most maxLength characters, each handed to
    // sink as it is read. A longer text still reads to its NUL, so that a
    // text without one is told apart from one that is too long.
    template <typename Sink>
    void Text(const char* what, std::size_t maxLength, Sink&& sink) {
        if (failed()) return;
        const std::size_t start = pos_;
        std::size_t length = 0;
        for (;;) {
            const int c = Get();
            if (c == EOF) {
                Fail(std::string(what) + " not terminated", start);
                return;
            }
            if (c == 0) break;
            if (++length <= maxLength) sink(static_cast<char>(c));
        }
        if (length > maxLength) {
            Fail(std::string(what) + " longer than " + std::to_string(maxLength) + " characters",
                 start);
        }
    }

    std::string Text(const char* what, std::size_t maxLength) {
        std::string text;
        Text(what, maxLength, [&text](char c) { text += c; });
        if (failed()) text.clear();
        return text;
    }

  private:
    Source& source_;
    std::size_t pos_ = 0;
    std::string error_;
};

template <typename Source>
void ReadHeader(Reader<Source>& in, PacketHeader& h) {
    h.origNode = in.U16();
    h.destNode = in.U16();
    h.year = in.U16();
    h.month = in.U16();
    h.day = in.U16();
    h.hour = in.U16();
    h.minute = in.U16();
    h.second = in.U16();
    h.baud = in.U16();
    const std::size_t typeAt = in.offset();
    h.packetType = in.U16();
    if (!in.failed() && h.packetType != 2) {
        in.Fail("packet type is " + std::to_string(h.packetType) + ", not 2", typeAt);
    }
    h.origNet = in.U16();
    h.destNet = in.U16();
    h.productCodeLow = in.U8();
    h.majorRevision = in.U8();
    h.password = in.template Bytes<8>();
    h.qmOrigZone = in.U16();
    h.qmDestZone = in.U16();
    h.auxNet = in.U16();
    h.capabilityCopy = in.U16();
    h.productCodeHigh = in.U8();
    h.minorRevision = in.U8();
    h.capabilityWord = in.U16();
    h.origZone = in.U16();
    h.destZone = in.U16();
    h.origPoint = in.U16();
    h.destPoint = in.U16();
    h.productData = in.template Bytes<4>();
}

// The message up to its text.
template <typename Source>
void ReadMessageHead(Reader<Source>& in, PackedMessage& m) {
    const std::size_t typeAt = in.offset();
    m.type = in.U16();
    if (!in.failed() && m.type == 0) in.Fail("packet holds no message", typeAt);
    if (!in.failed() && m.type != 2) {
        in.Fail("message type is " + std::to_string(m.type) + ", not 2", typeAt);
    }
    m.origNode = in.U16();
    m.destNode = in.U16();
    m.origNet = in.U16();
    m.destNet = in.U16();
    m.attribute = in.U16();
    m.cost = in.U16();
    m.dateTime = in.FixedText(msghdr::kDateTime.width, "date");
    m.toName = in.Text("to-name", kToNameMax);
    m.fromName = in.Text("from-name", kFromNameMax);
    m.subject = in.Text("subject", kSubjectMax);
}

void SplitText(PackedMessage& m) {
    std::size_t start = 0;
    while (start < m.text.size()) {
        std::size_t end = m.text.find('\r', start);
        if (end == std::string::npos) end = m.text.size();
        const std::string_view line = std::string_view(m.text).substr(start, end - start);
        if (!line.empty() && line.front() == '\x01') {
            m.controlLines.emplace_back(line.substr(1));
        } else {
            m.textLines.emplace_back(line);
        }
        start = end + 1;
    }
}

template <typename Source>
void ReadEnd(Reader<Source>& in) {
    if (in.failed()) return;
    const std::size_t endAt = in.offset();
    const int lo = in.Get();
    const int hi = lo == EOF ? EOF : in.Get();
    if (lo != 0 || hi != 0) {
        in.Fail("missing end of packet", endAt);
        return;
    }
    if (in.Get() != EOF) in.Fail("bytes after end of packet", endAt + 2);
}

}  // namespace

bool DecodePacket(std::string_view bytes, Packet& out, std::string& error) {
    try {
        out = Packet{};
        StringSource source(bytes);
        Reader<StringSource> in(source);
        ReadHeader(in, out.header);
        ReadMessageHead(in, out.message);
        out.message.text = in.Text("message text", std::string::npos);
        ReadEnd(in);
        if (in.failed()) {
            error = in.error();
            return false;
        }
        SplitText(out.message);
        out.raw.assign(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the packet";
        return false;
    }
}

bool StreamPacket(std::FILE* in, PacketHeader& header, PackedMessage& head,
                  const std::function<void(std::string_view piece, bool lineEnds)>& onPiece,
                  std::string& error) {
    try {
        header = PacketHeader{};
        head = PackedMessage{};
        FileSource source(in);
        Reader<FileSource> reader(source);
        ReadHeader(reader, header);
        ReadMessageHead(reader, head);
        // Lines as SplitText cuts them: at each CR, a last piece without one
        // being a line too; a long line goes in pieces, so memory stays bounded.
        std::string piece;
        bool pending = false;
        reader.Text("message text", std::string::npos, [&](char c) {
            if (c == '\r') {
                onPiece(piece, true);
                piece.clear();
                pending = false;
                return;
            }
            piece += c;
            pending = true;
            if (piece.size() == kStreamPieceSize) {
                onPiece(piece, false);
                piece.clear();
            }
        });
        if (!reader.failed() && pending) onPiece(piece, true);
        ReadEnd(reader);
        if (reader.failed()) {
            error = reader.error();
            return false;
        }
        if (std::ferror(in) != 0) {
            error = "read error at offset " + std::to_string(reader.offset());
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the packet";
        return false;
    }
}

int PacketYear(const PacketHeader& header) {
    constexpr int kFirstFullYear = 1900;
    return header.year < kFirstFullYear ? kFirstFullYear + header.year : header.year;
}

}  // namespace kavro::formats
