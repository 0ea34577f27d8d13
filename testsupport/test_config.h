// A run's Config built by hand for in-process tests of the stages that work
// on the two lists: requests and candidates are appended in the order the
// test gives, without the loaders.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "request/request.h"
#include "run/run_record.h"

namespace kavro::testing {

// Owns one Config from CreateConfig to DestroyConfig, for the tests and the
// fuzz targets alike. Every failure of the program's constructors throws
// std::runtime_error, so a test stops there (and a fuzz target reports it).
class TestConfig {
  public:
    TestConfig();
    TestConfig(const TestConfig&) = delete;
    TestConfig& operator=(const TestConfig&) = delete;

    Config* get() const { return cfg_.get(); }
    Config* operator->() const { return cfg_.get(); }

    // Appends a request to the ReqList (the record belongs to the list).
    ReqInfo* AddRequest(std::string_view name,
                        std::optional<std::string_view> password = std::nullopt,
                        std::int32_t since = 0) const;

    // Appends a candidate at the tail of the RspList, whatever its area, so
    // the list order is the order of the calls.
    RspInfo* AddCandidate(std::string_view path, ReqInfo* req, std::uint16_t areaNum = kAliasArea,
                          std::uint16_t fileNum = kAliasArea) const;

    // The records of a list in list order, walked as the program walks them.
    std::vector<ReqInfo*> Requests() const;
    std::vector<RspInfo*> Candidates() const;

  private:
    ConfigPtr cfg_;
};

}  // namespace kavro::testing
