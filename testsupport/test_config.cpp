// A hand-built Config for in-process tests.
#include "test_config.h"

#include <stdexcept>

#include "list_append.h"

namespace kavro::testing {

TestConfig::TestConfig() {
    Config* created = nullptr;
    if (CreateConfig(&created) == 0 || created == nullptr) {
        throw std::runtime_error("CreateConfig failed");
    }
    // cfg_ takes ownership only after both checks, so a constructed TestConfig always starts with
    // a Config that is not null.
    cfg_.reset(created);
}

ReqInfo* TestConfig::AddRequest(std::string_view name, std::optional<std::string_view> password,
                                std::int32_t since) const {
    ReqInfo* req = nullptr;
    if (CreateReqInfo(&req, name, password, since) == 0 || req == nullptr) {
        throw std::runtime_error("CreateReqInfo failed");
    }
    // Until the append succeeds the list does not own the record, so the failure path destroys it
    // before throwing. Afterwards it belongs to the list, and the caller must not destroy the
    // returned pointer.
    if (AppendItem(cfg_->reqList, &req) == nullptr) {
        DestroyReqInfo(req);
        throw std::runtime_error("cannot append to the ReqList");
    }
    return req;
}

RspInfo* TestConfig::AddCandidate(std::string_view path, ReqInfo* req, std::uint16_t areaNum,
                                  std::uint16_t fileNum) const {
    RspInfo* rsp = nullptr;
    if (CreateRspInfo(&rsp, path, req, areaNum, fileNum) == 0 || rsp == nullptr) {
        throw std::runtime_error("CreateRspInfo failed");
    }
    // The same handover as in AddRequest: a candidate that could not be appended is destroyed
    // here, since no list will do it.
    if (AppendItem(cfg_->rspList, &rsp) == nullptr) {
        DestroyRspInfo(rsp);
        throw std::runtime_error("cannot append to the RspList");
    }
    return rsp;
}

std::vector<ReqInfo*> TestConfig::Requests() const {
    std::vector<ReqInfo*> out;
    // The vector borrows the pointers; they are good only as long as the Config keeps the records.
    FLwalk<ReqInfo>(cfg_->reqList, [&](ReqInfo* req) { out.push_back(req); });
    return out;
}

std::vector<RspInfo*> TestConfig::Candidates() const {
    std::vector<RspInfo*> out;
    FLwalk<RspInfo>(cfg_->rspList, [&](RspInfo* rsp) { out.push_back(rsp); });
    return out;
}

}  // namespace kavro::testing
