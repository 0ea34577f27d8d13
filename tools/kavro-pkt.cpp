// kavro-pkt: shows FidoNet packets as a person reads them: the packet's
// header, then its message with the control lines made visible ("^A") and
// every CR a line end. A packet that cannot be decoded is refused with the
// offset where reading failed, and the next file is read.
//
//   kavro-pkt PACKET...
//
// Exit status: 0 when every packet was shown, 1 when any could not be read,
// 2 on a usage error.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/version_help.h"
#include "formats/packet_reader.h"

namespace {

using kavro::formats::PackedMessage;
using kavro::formats::PacketHeader;

constexpr const char* kUsage =
    "usage: kavro-pkt PACKET...\n"
    "Shows each FidoNet packet: its header, then its message with the control\n"
    "lines made visible (^A) and the text line by line.\n";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Control bytes as ^X (byte 1 is ^A), DEL as ^?; tabs and everything else
// as they are.
std::string Visible(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t') {
            out += '^';
            out += static_cast<char>(byte + 0x40);
        } else if (byte == 0x7F) {
            out += "^?";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Address(unsigned zone, unsigned net, unsigned node, unsigned point) {
    std::string text =
        std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
    if (point != 0) {
        // Appended in two steps: "." + to_string() trips a false -Wrestrict
        // of GCC 12 at -O3.
        text += '.';
        text += std::to_string(point);
    }
    return text;
}

// Type 2+ when the capability word says so and its byte-swapped copy agrees;
// only then do the zone and point fields behind it count.
bool IsTwoPlus(const PacketHeader& h) {
    const auto swapped =
        static_cast<std::uint16_t>((h.capabilityCopy >> 8) | (h.capabilityCopy << 8));
    return (h.capabilityWord & 1) != 0 && swapped == h.capabilityWord;
}

std::string HeaderLine(const PacketHeader& h) {
    const bool twoPlus = IsTwoPlus(h);
    const std::string from = twoPlus ? Address(h.origZone, h.origNet, h.origNode, h.origPoint)
                                     : Address(h.qmOrigZone, h.origNet, h.origNode, 0);
    const std::string to = twoPlus ? Address(h.destZone, h.destNet, h.destNode, h.destPoint)
                                   : Address(h.qmDestZone, h.destNet, h.destNode, 0);
    char date[64];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u %02u:%02u:%02u", PacketYear(h), h.month + 1u,
                  unsigned{h.day}, unsigned{h.hour}, unsigned{h.minute}, unsigned{h.second});
    const std::string_view password(reinterpret_cast<const char*>(h.password.data()),
                                    h.password.size());
    const std::string_view shown = password.substr(0, password.find('\0'));
    return std::string("Packet:  type ") + (twoPlus ? "2+" : "2") + " from " + from + " to " + to +
           ", made " + date + ", " +
           (shown.empty() ? std::string("no password") : "password \"" + Visible(shown) + "\"");
}

// The message attribute bits, lowest first.
constexpr const char* kAttributeNames[16] = {
    "Private",
    "Crash",
    "Received",
    "Sent",
    "File attached",
    "In transit",
    "Orphan",
    "Kill/sent",
    "Local",
    "Hold",
    "Bit 10",
    "File request",
    "Return receipt request",
    "Is return receipt",
    "Audit request",
    "File update request",
};

std::string Attributes(std::uint16_t attribute) {
    std::string text;
    for (unsigned bit = 0; bit < 16; ++bit) {
        if ((attribute & (1u << bit)) == 0) continue;
        if (!text.empty()) text += ", ";
        text += kAttributeNames[bit];
    }
    return text.empty() ? "none" : text;
}

void ShowHead(const std::string& name, const PacketHeader& header, const PackedMessage& m,
              std::ostream& out) {
    out << "==> " << name << " <==\n"
        << HeaderLine(header) << "\n\n"
        << "From:    " << Visible(m.fromName) << " (" << m.origNet << "/" << m.origNode << ")\n"
        << "To:      " << Visible(m.toName) << " (" << m.destNet << "/" << m.destNode << ")\n"
        << "Subject: " << Visible(m.subject) << "\n"
        << "Date:    " << Visible(m.dateTime) << "\n"
        << "Flags:   " << Attributes(m.attribute) << "\n"
        << "---\n";
}

// Shows one packet file, streaming: a packet may be far larger than memory
// should hold (a reply to a call of tens of thousands of requests). A first
// pass checks the whole packet, so that a damaged one shows nothing but its
// error; the second shows it line by line.
bool ShowPacketFile(const std::string& name, bool first, std::string& error) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "rb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    PacketHeader header{};
    PackedMessage head{};
    const auto skip = [](std::string_view, bool) {};
    if (!kavro::formats::StreamPacket(file.get(), header, head, skip, error)) {
        // A stream that failed (a directory, a bad disk) says why itself.
        if (std::ferror(file.get()) != 0) error = std::strerror(errno);
        return false;
    }
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const auto show = [](std::string_view piece, bool lineEnds) {
        std::cout << Visible(piece);
        if (lineEnds) std::cout << "\n";
    };
    if (!first) std::cout << "\n";
    ShowHead(name, header, head, std::cout);
    if (!kavro::formats::StreamPacket(file.get(), header, head, show, error)) return false;
    std::cout << "---\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = kavro::AnswerVersionOrHelp(argc, argv, "kavro-pkt", kUsage)) {
        return *answered;
    }
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            std::cout << kUsage;
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            std::cerr << "kavro-pkt: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    int status = 0;
    bool first = true;
    for (const std::string& name : files) {
        std::string error;
        if (!ShowPacketFile(name, first, error)) {
            std::cout.flush();
            std::cerr << "kavro-pkt: " << name << ": " << error << "\n";
            status = 1;
            continue;
        }
        first = false;
    }
    return status;
}
