// What the fuzz targets share: a scratch folder per target that stands for
// drive C: and the current directory of a run, the splitting of one input
// into several files, and a Config built by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request/request.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/ctl_info.h"
#include "run/run_record.h"
#include "run/run_sequence.h"
#include "test_config.h"

namespace kavro::fuzz {

using testing::TestConfig;  // one hand-built Config for tests and fuzz targets

// Ends the process with a message: the target found a broken promise that
// no sanitizer would notice. libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what);

// Whether a text holds a letter a to z: upper-cased texts hold none.
bool HasLowerCase(std::string_view text);

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Between the files of one input. libFuzzer's dictionaries know it, so
// mutations can add and remove whole files.
inline constexpr std::string_view kFileSeparator = "\n==KAVRO==\n";

// The parts of an input between separators: one part more than there are
// separators, at most maxParts (the last part then keeps the rest).
std::vector<std::string_view> SplitParts(std::string_view data, std::size_t maxParts);

// A target's scratch folder. It is made once per process (in /dev/shm where
// that can be written, else in the temporary directory) and removed when the
// process ends. While a Drive lives, the folder is drive C: (KAVRO_DRIVE_C)
// and the current directory; no other drive, no FD and no NO_COLOR leak in
// from the fuzzer's environment. The destructor empties the folder and puts
// the current directory back, so every input starts from nothing.
class Drive {
  public:
    explicit Drive(std::string_view target);
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // Writes a file directly in the folder; ends the process when it cannot.
    void Write(std::string_view name, std::string_view bytes) const;
    // Writes the file when the part is there; a missing part leaves it out.
    void WriteIf(std::string_view name, std::optional<std::string_view> bytes) const;
    // The whole file, or nothing when it is missing.
    std::optional<std::string> Read(std::string_view name) const;
    // Names in the folder.
    std::vector<std::string> List() const;

  private:
    std::string root_;
    int savedCwd_;
};

// The part at index, when the input has it.
inline std::optional<std::string_view> PartAt(const std::vector<std::string_view>& parts,
                                              std::size_t index) {
    if (index < parts.size()) return parts[index];
    return std::nullopt;
}

// Fills the ReqList: from a request list text when the input gives one
// (read by LoadRequests from C:\FILES.REQ), else with a fixed set of
// patterns, passwords and update times.
void AddRequests(const Drive& drive, const TestConfig& run, std::optional<std::string_view> list);

// Checks that every list record has the shape the loaders promise: names
// and paths upper-cased, statuses from their tables, the candidate list in
// descending area order, and no request with more candidates than it counts.
void CheckLists(const TestConfig& run);

}  // namespace kavro::fuzz
