// Test helpers: an environment variable or the current directory changed for
// one test and put back afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kavro::testing {

class ScopedEnv {
  public:
    // Sets name to value, or unsets it when value is absent.
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ~ScopedEnv() {
        if (saved_) {
            setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& dir) {
        if (char* old = getcwd(nullptr, 0)) {
            saved_ = old;
            std::free(old);
        }
        ok_ = chdir(dir.c_str()) == 0;
    }
    ~ScopedCwd() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) std::abort();
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
    bool ok() const { return ok_; }

  private:
    std::string saved_;
    bool ok_ = false;
};

}  // namespace kavro::testing
