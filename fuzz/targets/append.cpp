// The append file, copied into the reply message by a whole WriteResponse
// after a failed request. With two parts, the first is the requester's
// operator name (the message's to-name) and the second the append file;
// otherwise the whole input is the append file. The packet that comes out
// must decode, with the to-name, the closing text and no line feed.
#include <string>

#include "formats/packet_reader.h"
#include "platform/clock.h"
#include "response/response.h"
#include "support.h"
#include "targets.h"

namespace kavro::fuzz::append {

namespace {

// 15 December 1993: the packet name and dates stay the same for every input.
std::int64_t FixedClock() {
    return 755870400;
}

constexpr std::string_view kClosing =
    "This message created automatically by the\rKAVRO.\r\r"
    "============================================================\r";

std::string ToName(const std::optional<std::string>& opName) {
    if (!opName) return "SysOp";
    std::string name = opName->substr(0, opName->find('\0')).substr(0, 35);
    for (char& c : name) {
        if (c == '_') c = ' ';
    }
    return name;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = SplitParts(AsText(data, size), 2);
    Drive drive("append");
    drive.Write("APPEND.TXT", parts.back());
    SetClockSource(FixedClock);

    TestConfig run;
    run->reqAddr = Address{2, 250, 1, 1};
    run->ourAddr = Address{2, 250, 10, 3};
    run->rspListPath = "C:\\KAVRO.RSP";
    run->badReqPath = "C:\\APPEND.TXT";
    run->sysopName = parts.size() == 2 ? std::string(parts[0]) : "Remote_Sysop";
    const std::string toName = ToName(run->sysopName);

    run.AddRequest("*.GIF");  // finds nothing: the append text is due
    ReqInfo* readme = run.AddRequest("README.TXT");
    RspInfo* sent = run.AddCandidate("C:\\MAX\\README.TXT", readme, 3, 0);
    sent->desc = "Read this first";
    run.AddCandidate("C:\\MAX\\SECRET.ZIP", readme, 3, 1)->status = NoPrivilege;

    const int written = WriteResponse(run.get());
    SetClockSource(nullptr);
    if (written != 1) Fail("the response list was not written");

    const std::optional<std::string> list = drive.Read("KAVRO.RSP");
    const std::string_view head = "+C:\\MAX\\README.TXT\r\n-";
    if (!list || list->compare(0, head.size(), head) != 0 || list->size() != head.size() + 14) {
        Fail("the response list is not one file and one packet");
    }
    const std::string packetName = list->substr(head.size(), 12);
    const std::optional<std::string> bytes = drive.Read(packetName);
    if (!bytes) Fail("the listed packet is missing");

    formats::Packet packet{};
    std::string error;
    if (!formats::DecodePacket(*bytes, packet, error)) Fail("the reply packet does not decode");
    const std::string& text = packet.message.text;
    if (packet.message.toName != toName) Fail("the to-name differs from the operator name");
    if (text.find('\n') != std::string::npos) Fail("a line feed in the message text");
    if (text.size() < kClosing.size() ||
        text.compare(text.size() - kClosing.size(), kClosing.size(), kClosing) != 0) {
        Fail("the message does not end with its closing text");
    }
    return 0;
}

}  // namespace kavro::fuzz::append
