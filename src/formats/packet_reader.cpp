// Reader of the reply packet KAVRO writes.
#include "formats/packet_reader.h"

#include <fstream>
#include <new>
#include <sstream>

namespace kavro::formats {

namespace {

// Longest texts of a packed message, NUL not counted.
constexpr std::size_t kMaxNameLength = 35;
constexpr std::size_t kMaxSubjectLength = 71;
constexpr std::size_t kDateFieldSize = 20;

// Reads fields front to back; the first failure stops it and keeps the
// message, so the decoder checks only once per section.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t offset() const { return pos_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void Fail(const std::string& what, std::size_t at) {
        if (!failed()) error_ = what + " at offset " + std::to_string(at);
    }

    // False, with "packet cut short", when fewer than n bytes are left.
    bool Need(std::size_t n) {
        if (failed()) return false;
        if (bytes_.size() - pos_ < n) {
            Fail("packet cut short", bytes_.size());
            return false;
        }
        return true;
    }

    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }

    std::uint16_t U16() {
        if (!Need(2)) return 0;
        const auto lo = static_cast<std::uint8_t>(bytes_[pos_]);
        const auto hi = static_cast<std::uint8_t>(bytes_[pos_ + 1]);
        pos_ += 2;
        return static_cast<std::uint16_t>(lo | (hi << 8));
    }

    template <std::size_t N>
    std::array<std::uint8_t, N> Bytes() {
        std::array<std::uint8_t, N> out{};
        if (!Need(N)) return out;
        for (auto& b : out) b = static_cast<std::uint8_t>(bytes_[pos_++]);
        return out;
    }

    // A fixed field holding a text and its NUL.
    std::string FixedText(std::size_t width, const char* what) {
        if (!Need(width)) return {};
        const std::string_view field = bytes_.substr(pos_, width);
        const std::size_t nul = field.find('\0');
        if (nul == std::string_view::npos) {
            Fail(std::string(what) + " not terminated", pos_);
            return {};
        }
        pos_ += width;
        return std::string(field.substr(0, nul));
    }

    // A NUL-terminated text of at most maxLength characters (no limit: npos).
    std::string Text(const char* what, std::size_t maxLength = std::string_view::npos) {
        if (failed()) return {};
        const std::size_t start = pos_;
        const std::size_t nul = bytes_.find('\0', start);
        if (nul == std::string_view::npos) {
            Fail(std::string(what) + " not terminated", start);
            return {};
        }
        if (nul - start > maxLength) {
            Fail(std::string(what) + " longer than " + std::to_string(maxLength) + " characters",
                 start);
            return {};
        }
        pos_ = nul + 1;
        return std::string(bytes_.substr(start, nul - start));
    }

    std::size_t Left() const { return bytes_.size() - pos_; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::string error_;
};

void ReadHeader(Reader& in, PacketHeader& h) {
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
    h.password = in.Bytes<8>();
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
    h.productData = in.Bytes<4>();
}

void ReadMessage(Reader& in, PackedMessage& m) {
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
    m.dateTime = in.FixedText(kDateFieldSize, "date");
    m.toName = in.Text("to-name", kMaxNameLength);
    m.fromName = in.Text("from-name", kMaxNameLength);
    m.subject = in.Text("subject", kMaxSubjectLength);
    m.text = in.Text("message text");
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

void ReadEnd(Reader& in) {
    if (in.failed()) return;
    const std::size_t endAt = in.offset();
    if (in.Left() < 2) {
        in.Fail("missing end of packet", endAt);
        return;
    }
    if (in.U16() != 0) {
        in.Fail("missing end of packet", endAt);
        return;
    }
    if (in.Left() != 0) in.Fail("bytes after end of packet", in.offset());
}

}  // namespace

bool DecodePacket(std::string_view bytes, Packet& out, std::string& error) {
    try {
        out = Packet{};
        Reader in(bytes);
        ReadHeader(in, out.header);
        ReadMessage(in, out.message);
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

bool ReadPacketFile(const std::string& hostPath, Packet& out, std::string& error) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        error = "cannot open " + hostPath;
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) {
        error = "cannot read " + hostPath;
        return false;
    }
    return DecodePacket(bytes.str(), out, error);
}

}  // namespace kavro::formats
