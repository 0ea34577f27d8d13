// The process environment.
#include "platform/env.h"

#include <cstdlib>
#include <new>

namespace kavro {

std::optional<std::string> GetEnv(std::string_view name) {
    try {
        // A name with "=" or NUL cannot be a variable; getenv would read a
        // different one.
        if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != name.npos) {
            return std::nullopt;
        }
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kavro
