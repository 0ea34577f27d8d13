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

#include "formats/packet_reader.h"

namespace {

using kavro::formats::PackedMessage;
using kavro::formats::Packet;
using kavro::formats::PacketHeader;

constexpr const char* kUsage =
    "usage: kavro-pkt PACKET...\n"
    "Shows each FidoNet packet: its header, then its message with the control\n"
    "lines made visible (^A) and the text line by line.\n";

// A reply packet is a few kilobytes; a file far larger is no packet, and
// reading it whole would only cost memory.
constexpr std::size_t kMostPacketBytes = 16u << 20;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(1u << 16);
    bytes.clear();
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get())) {
        bytes.append(buffer.data(), n);
        if (bytes.size() > kMostPacketBytes) {
            error = "larger than 16 MiB, not a packet";
            return false;
        }
    }
    if (std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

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
    if (point != 0) text += "." + std::to_string(point);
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
    std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u", h.year + 1900u, h.month + 1u,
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

// The text split at its CRs; a text ending in CR gives no empty line behind it.
void ShowText(std::string_view text, std::ostream& out) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\r'), text.size());
        out << Visible(text.substr(0, end)) << "\n";
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void ShowPacket(const std::string& name, const Packet& packet, std::ostream& out) {
    const PackedMessage& m = packet.message;
    out << "==> " << name << " <==\n"
        << HeaderLine(packet.header) << "\n\n"
        << "From:    " << Visible(m.fromName) << " (" << m.origNet << "/" << m.origNode << ")\n"
        << "To:      " << Visible(m.toName) << " (" << m.destNet << "/" << m.destNode << ")\n"
        << "Subject: " << Visible(m.subject) << "\n"
        << "Date:    " << Visible(m.dateTime) << "\n"
        << "Flags:   " << Attributes(m.attribute) << "\n"
        << "---\n";
    ShowText(m.text, out);
    out << "---\n";
}

}  // namespace

int main(int argc, char** argv) {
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
        std::string bytes;
        std::string error;
        Packet packet;
        if (!ReadWholeFile(name, bytes, error) ||
            !kavro::formats::DecodePacket(bytes, packet, error)) {
            std::cout.flush();
            std::cerr << "kavro-pkt: " << name << ": " << error << "\n";
            status = 1;
            continue;
        }
        if (!first) std::cout << "\n";
        first = false;
        ShowPacket(name, packet, std::cout);
    }
    return status;
}
