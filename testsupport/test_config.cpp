// A hand-built Config for in-process tests.
#include "test_config.h"

#include <stdexcept>

namespace kavro::testing {

TestConfig::TestConfig() {
    if (CreateConfig(&cfg_) == 0 || cfg_ == nullptr) {
        throw std::runtime_error("CreateConfig failed");
    }
}

TestConfig::~TestConfig() {
    DestroyConfig(cfg_);
}

ReqInfo* TestConfig::AddRequest(std::string_view name, std::optional<std::string_view> password,
                                std::int32_t since) {
    ReqInfo* req = nullptr;
    if (CreateReqInfo(&req, name, password, since) == 0 || req == nullptr) {
        throw std::runtime_error("CreateReqInfo failed");
    }
    if (FLinsQD(cfg_->reqList, &req) == nullptr) {
        DestroyReqInfo(req);
        throw std::runtime_error("cannot append to the ReqList");
    }
    return req;
}

RspInfo* TestConfig::AddCandidate(std::string_view path, ReqInfo* req, std::uint16_t areaNum,
                                  std::uint16_t fileNum) {
    RspInfo* rsp = nullptr;
    if (CreateRspInfo(&rsp, path, req, areaNum, fileNum) == 0 || rsp == nullptr) {
        throw std::runtime_error("CreateRspInfo failed");
    }
    if (FLinsQD(cfg_->rspList, &rsp) == nullptr) {
        DestroyRspInfo(rsp);
        throw std::runtime_error("cannot append to the RspList");
    }
    return rsp;
}

std::vector<RspInfo*> TestConfig::Candidates() const {
    std::vector<RspInfo*> out;
    FLmkcur(cfg_->rspList, 0);
    RspInfo* rsp = nullptr;
    while (FLnextD(cfg_->rspList, &rsp) != nullptr) out.push_back(rsp);
    return out;
}

}  // namespace kavro::testing
