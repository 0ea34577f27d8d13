// The inflater: canonical Huffman codes decoded a bit at a time over a
// circular 32 KiB window. Every count a file gives is checked before it is
// used: a repeat past the code lengths, a distance before the start of the
// member, a code the table lacks, a length that is not its complement. A
// file that ends early sets the fault, and from then every read gives 0
// bits, so each loop ends at its next test of the fault.
#include "formats/gzip_stream.h"

#include <array>
#include <cstdint>
#include <vector>

#include "base/crc32.h"

namespace kavro::formats {

namespace {

// The largest distance the tables below can give is 24577 + 8191 = 32768, so one window of this
// size holds whatever a repeat may refer to.
constexpr std::size_t kWindowSize = 32768;
constexpr std::size_t kInputSize = 65536;
constexpr int kMaxBits = 15;
constexpr int kMaxLitLenCodes = 288;
constexpr int kMaxDistCodes = 30;

constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
constexpr std::uint8_t kFlagsReserved = 0xE0;
constexpr std::uint8_t kMethodDeflate = 8;

// Indexed by the length symbol less 257, together with kLengthExtra. Symbol 266 has index 9: base
// 13 and one extra bit, so a length of 13 or 14.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol itself, together with kDistExtra. Symbol 4 has base 5 and one
// extra bit, so a distance of 5 or 6.
constexpr std::array<std::uint16_t, kMaxDistCodes> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, kMaxDistCodes> kDistExtra = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr const char* kCutShort = "cut short";

// A canonical code: how many codes of each length, and the symbols in code
// order.
struct Huffman {
    // Entry 0 counts the symbols that have no code; building and decoding both start at length 1
    // and so pass it by.
    std::array<std::uint16_t, kMaxBits + 1> count{};
    std::array<std::uint16_t, kMaxLitLenCodes> symbol{};
};

// False for lengths that ask for more codes than there are. A code with
// room left is accepted: a code it lacks is found when it is met.
bool BuildCode(Huffman& code, const std::uint8_t* lengths, int n) {
    // Lengths {2, 1, 3, 3} for symbols 0 to 3 give counts of 1, 1 and 2 for the lengths 1, 2 and
    // 3, and the symbol order 1, 0, 2, 3. Each length must be at most kMaxBits and n at most
    // kMaxLitLenCodes, since they index the arrays unchecked.
    code.count.fill(0);
    for (int s = 0; s < n; ++s) ++code.count[lengths[s]];
    // The codes still free at each length: each free code of one length makes two of the next.
    // Three codes of length 1 would leave 2 - 3 = -1, and the set is refused.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left = 2 * left - code.count[len];
        if (left < 0) return false;
    }
    // The slot in symbol where the codes of each length begin. Walking the symbols in ascending
    // order then keeps them ascending within one length, the order that canonical codes are
    // assigned in.
    std::array<std::uint16_t, kMaxBits + 1> next{};
    for (int len = 1; len < kMaxBits; ++len) {
        next[len + 1] = static_cast<std::uint16_t>(next[len] + code.count[len]);
    }
    for (int s = 0; s < n; ++s) {
        if (lengths[s] != 0) code.symbol[next[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    return true;
}

// Bytes come from the source through input_, are taken as whole bytes for headers, trailers and
// stored blocks or as bits for codes, and go through Put into window_, which serves both as the
// history for repeats and as the buffer handed to the sink. Errors travel in fault_ rather than in
// return values, so a caller that uses a value just read must first test the fault or be harmless
// with 0.
class Inflater {
  public:
    Inflater(const GzipSource& source, const GzipSink& sink)
        : source_(source), sink_(sink), input_(kInputSize), window_(kWindowSize) {}

    std::optional<std::string> Run() {
        // A gzip file may hold several members one after another, each with a header and trailer
        // of its own. The file may end only where the next member would begin, and not before the
        // first one.
        for (bool first = true;; first = false) {
            const int id1 = Byte();
            if (id1 < 0) {
                if (first) return std::string(kCutShort);
                return std::nullopt;
            }
            const int id2 = Byte();
            // A file that ends after one byte gives -1 for id2, which differs from kGzipId2 and so
            // ends here too.
            if (id1 != kGzipId1 || id2 != kGzipId2) {
                return std::string(first ? "damaged: not gzip"
                                         : "damaged: bytes after the last member");
            }
            Member();
            if (fault_ != nullptr) return std::string(fault_);
        }
    }

  private:
    // ---- input ----
    int Byte() {
        if (at_ == filled_) {
            // Once the source has returned 0 it is not called again; later reads get -1 at once.
            if (ended_) return -1;
            filled_ = source_(input_.data(), input_.size());
            at_ = 0;
            if (filled_ == 0) {
                ended_ = true;
                return -1;
            }
        }
        return input_[at_++];
    }

    // A byte of the header or trailer; the fault when the file has ended.
    int NeedByte() {
        const int b = Byte();
        if (b < 0) {
            Fail(kCutShort);
            return 0;
        }
        return b;
    }

    // Takes the low bits first. With an empty buffer, the byte 0xB5 and n = 5 give 21 and leave
    // the three bits 101 for the next call. n = 0 reads nothing and gives 0, which the table
    // entries without extra bits rely on.
    std::uint32_t Bits(int n) {
        while (bitCount_ < n) {
            const int b = Byte();
            if (b < 0) {
                Fail(kCutShort);
                return 0;
            }
            bitBuffer_ |= static_cast<std::uint64_t>(b) << bitCount_;
            bitCount_ += 8;
        }
        const auto value = static_cast<std::uint32_t>(bitBuffer_ & ((1u << n) - 1));
        bitBuffer_ >>= n;
        bitCount_ -= n;
        return value;
    }

    // Bits are taken a byte at a time, as needed: what is left of the byte
    // being read is all there is to drop.
    void ToByteBoundary() {
        bitBuffer_ = 0;
        bitCount_ = 0;
    }

    // Keeps the first fault, so the knock-on errors of zeros read after it do not hide the cause.
    void Fail(const char* why) {
        if (fault_ == nullptr) fault_ = why;
    }

    // ---- output ----
    void Put(std::uint8_t byte) {
        window_[pos_++] = byte;
        ++produced_;
        // The full window must go out before pos_ wraps, because the next bytes overwrite its
        // start. The bytes themselves stay in place as history for repeats.
        if (pos_ == kWindowSize) {
            Emit();
            pos_ = 0;
            emitted_ = 0;
        }
    }

    // Hands over what the sink has not yet had, and takes it into the CRC in the same step. The
    // view points into window_, so its bytes hold only until later output overwrites them.
    void Emit() {
        if (pos_ == emitted_) return;
        const std::uint8_t* from = window_.data() + emitted_;
        const std::size_t size = pos_ - emitted_;
        crc_ = UpdateCrc32(crc_, from, size);
        sink_(std::string_view(reinterpret_cast<const char*>(from), size));
        emitted_ = pos_;
    }

    // ---- one member ----
    void Member() {
        // A header fault does not return at once: the reads that follow are bounded or stop at the
        // fault, and the test after the header catches it.
        if (NeedByte() != kMethodDeflate) Fail("damaged: not deflate");
        const int flags = NeedByte();
        if ((flags & kFlagsReserved) != 0) Fail("damaged: reserved header flags");
        for (int i = 0; i < 6 && fault_ == nullptr; ++i) NeedByte();  // time, flags, system
        if ((flags & kFlagExtra) != 0) {
            const int size = NeedByte() | (NeedByte() << 8);
            for (int i = 0; i < size && fault_ == nullptr; ++i) NeedByte();
        }
        // The name comes before the comment in the header, each ended by a zero byte. At the
        // file's end NeedByte gives 0 too, so the loop cannot hang.
        for (const int text : {kFlagName, kFlagComment}) {
            if ((flags & text) == 0) continue;
            while (fault_ == nullptr && NeedByte() != 0) {
            }
        }
        if ((flags & kFlagHeaderCrc) != 0) {
            NeedByte();
            NeedByte();
        }
        if (fault_ != nullptr) return;

        // The CRC starts with all bits set and is inverted again at the comparison. Resetting
        // produced_ keeps a repeat from reaching into the member before, whose bytes are still in
        // the window.
        crc_ = 0xFFFFFFFFu;
        produced_ = 0;
        for (bool last = false; !last && fault_ == nullptr;) {
            last = Bits(1) == 1;
            switch (Bits(2)) {
                case 0:
                    Stored();
                    break;
                case 1:
                    Fixed();
                    break;
                case 2:
                    Dynamic();
                    break;
                default:
                    Fail("damaged: a block of type 3");
            }
        }
        // The part of the window not yet sent must be in crc_ before the trailer is compared. This
        // also runs after a fault, so the sink gets what was decoded up to it.
        Emit();
        if (fault_ != nullptr) return;

        ToByteBoundary();
        std::uint32_t trailer[2] = {0, 0};
        for (std::uint32_t& word : trailer) {
            for (int shift = 0; shift < 32; shift += 8) {
                word |= static_cast<std::uint32_t>(NeedByte()) << shift;
            }
        }
        if (fault_ != nullptr) return;
        if (trailer[0] != (crc_ ^ 0xFFFFFFFFu)) Fail("damaged: the CRC-32 differs");
        // The trailer holds the size modulo 2^32: a member of 4 GiB and 5 bytes stores 5, hence
        // the cast.
        if (trailer[1] != static_cast<std::uint32_t>(produced_)) Fail("damaged: the size differs");
    }

    void Stored() {
        ToByteBoundary();
        const int len = NeedByte() | (NeedByte() << 8);
        const int complement = NeedByte() | (NeedByte() << 8);
        if (fault_ != nullptr) return;
        // A length of 5 comes with 0xFFFA. The mask drops the upper bits that ~ sets in an int.
        // Length 0 with 0xFFFF is valid and puts nothing.
        if (len != (~complement & 0xFFFF)) {
            Fail("damaged: a stored block's length");
            return;
        }
        for (int i = 0; i < len; ++i) {
            const int b = NeedByte();
            if (fault_ != nullptr) return;
            Put(static_cast<std::uint8_t>(b));
        }
    }

    // The symbol of the next code; -1, with the fault, for one not in the
    // table or at the file's end.
    int Decode(const Huffman& code) {
        // value is the code read so far, first the lowest code of the current length, and index
        // the slot of that code's symbol. With the counts 1, 1, 2 and the bits 1, 0: at length 1,
        // value 1 lies past the single code 0, so index becomes 1 and first 2; at length 2, value
        // 2 equals first and gives symbol[1].
        int value = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            value |= static_cast<int>(Bits(1));
            if (fault_ != nullptr) return -1;
            const int count = code.count[len];
            if (value - count < first) return code.symbol[index + (value - first)];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        Fail("damaged: a code not in its table");
        return -1;
    }

    // Decodes one block's symbols: below 256 a literal byte, 256 the end of the block, above it a
    // length that is followed by a distance.
    void Codes(const Huffman& lengths, const Huffman& distances) {
        while (fault_ == nullptr) {
            int symbol = Decode(lengths);
            if (symbol < 0) return;
            if (symbol < 256) {
                Put(static_cast<std::uint8_t>(symbol));
                continue;
            }
            if (symbol == 256) return;
            symbol -= 257;
            // The fixed code also has symbols 286 and 287, which have no entry in the length
            // tables.
            if (symbol >= static_cast<int>(kLengthBase.size())) {
                Fail("damaged: a length code out of range");
                return;
            }
            const std::uint32_t len = kLengthBase[static_cast<std::size_t>(symbol)] +
                                      Bits(kLengthExtra[static_cast<std::size_t>(symbol)]);
            const int d = Decode(distances);
            if (d < 0) return;
            if (d >= kMaxDistCodes) {
                Fail("damaged: a distance code out of range");
                return;
            }
            const std::uint32_t distance = kDistBase[static_cast<std::size_t>(d)] +
                                           Bits(kDistExtra[static_cast<std::size_t>(d)]);
            if (fault_ != nullptr) return;
            // produced_ counts this member's bytes alone, so the first repeat of a member cannot
            // come before its first literal or stored byte.
            if (distance > produced_ || distance > kWindowSize) {
                Fail("damaged: a distance before the start");
                return;
            }
            // Copied byte by byte because a repeat may overlap its own output: distance 1 and
            // length 5 write the last byte five times more. Adding kWindowSize keeps the unsigned
            // index from going below zero: pos_ 10 and distance 20 read slot 32758.
            for (std::uint32_t i = 0; i < len; ++i) {
                Put(window_[(pos_ + kWindowSize - distance) % kWindowSize]);
            }
        }
    }

    void Fixed() {
        // The fixed codes are the same for every block, so they are built at the first use and
        // kept for later blocks and members.
        if (!fixedBuilt_) {
            std::array<std::uint8_t, kMaxLitLenCodes + kMaxDistCodes> lengths{};
            int s = 0;
            for (; s < 144; ++s) lengths[static_cast<std::size_t>(s)] = 8;
            for (; s < 256; ++s) lengths[static_cast<std::size_t>(s)] = 9;
            for (; s < 280; ++s) lengths[static_cast<std::size_t>(s)] = 7;
            for (; s < kMaxLitLenCodes; ++s) lengths[static_cast<std::size_t>(s)] = 8;
            // Thirty codes of 5 bits leave two of the 32 unassigned; Decode reports those as not
            // in the table.
            for (; s < kMaxLitLenCodes + kMaxDistCodes; ++s) {
                lengths[static_cast<std::size_t>(s)] = 5;
            }
            BuildCode(fixedLengths_, lengths.data(), kMaxLitLenCodes);
            BuildCode(fixedDistances_, lengths.data() + kMaxLitLenCodes, kMaxDistCodes);
            fixedBuilt_ = true;
        }
        Codes(fixedLengths_, fixedDistances_);
    }

    void Dynamic() {
        const int nlen = static_cast<int>(Bits(5)) + 257;
        const int ndist = static_cast<int>(Bits(5)) + 1;
        const int ncode = static_cast<int>(Bits(4)) + 4;
        if (fault_ != nullptr) return;
        // The 5-bit fields can ask for up to 288 and 32 codes. These limits also keep nlen + ndist
        // within the lengths array.
        if (nlen > 286 || ndist > kMaxDistCodes) {
            Fail("damaged: too many codes");
            return;
        }
        std::array<std::uint8_t, kMaxLitLenCodes + kMaxDistCodes> lengths{};
        // Lengths not given stay 0, so their symbols have no code. With ncode 4, just 16, 17, 18
        // and 0 can occur.
        for (int i = 0; i < ncode; ++i) {
            lengths[kCodeLengthOrder[static_cast<std::size_t>(i)]] =
                static_cast<std::uint8_t>(Bits(3));
        }
        Huffman lengthCode;
        if (!BuildCode(lengthCode, lengths.data(), 19)) {
            Fail("damaged: the code-length code");
            return;
        }
        lengths.fill(0);
        // The literal and distance lengths form one run, so a repeat may cross from the first set
        // into the second.
        for (int index = 0; index < nlen + ndist && fault_ == nullptr;) {
            const int symbol = Decode(lengthCode);
            if (symbol < 0) return;
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(index++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            int times = 0;
            if (symbol == 16) {
                if (index == 0) {
                    Fail("damaged: a repeat with nothing before it");
                    return;
                }
                // Symbol 16 repeats the length before it 3 to 6 times; 17 and 18 write runs of
                // zeros, 3 to 10 and 11 to 138 long.
                repeated = lengths[static_cast<std::size_t>(index - 1)];
                times = 3 + static_cast<int>(Bits(2));
            } else if (symbol == 17) {
                times = 3 + static_cast<int>(Bits(3));
            } else {
                times = 11 + static_cast<int>(Bits(7));
            }
            // Tested before anything is written: with 260 lengths expected and 255 read, a run of
            // 11 would end at 266 and is refused.
            if (index + times > nlen + ndist) {
                Fail("damaged: more code lengths than codes");
                return;
            }
            while (times-- > 0) lengths[static_cast<std::size_t>(index++)] = repeated;
        }
        if (fault_ != nullptr) return;
        // Without a code for symbol 256 the block could end only in a fault.
        if (lengths[256] == 0) {
            Fail("damaged: no end-of-block code");
            return;
        }
        Huffman litLen;
        Huffman dist;
        if (!BuildCode(litLen, lengths.data(), nlen) ||
            !BuildCode(dist, lengths.data() + nlen, ndist)) {
            Fail("damaged: a code with more codes than lengths allow");
            return;
        }
        Codes(litLen, dist);
    }

    // Held by reference: the source and the sink must outlive the inflater.
    const GzipSource& source_;
    const GzipSink& sink_;
    std::vector<std::uint8_t> input_;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    std::uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;

    std::vector<std::uint8_t> window_;
    std::size_t pos_ = 0;      // where the next byte goes
    std::size_t emitted_ = 0;  // what of the window before pos_ has gone to the sink
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;

    bool fixedBuilt_ = false;
    Huffman fixedLengths_;
    Huffman fixedDistances_;
    const char* fault_ = nullptr;
};

}  // namespace

// Nothing means that the file was read to its end and each member's CRC and size agreed; otherwise
// the text says what was wrong. The sink receives bytes before those checks, so a caller must not
// treat the output as complete until this returns.
std::optional<std::string> Gunzip(const GzipSource& source, const GzipSink& sink) {
    Inflater inflater(source, sink);
    return inflater.Run();
}

}  // namespace kavro::formats
