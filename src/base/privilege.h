// The BBS's privilege names and their levels, shared by the configuration
// file and the barricade lists.
#pragma once

#include <string_view>

#include "base/config.h"

namespace kavro {

// The level of a privilege name (case ignored), or def for an absent, empty
// or unknown name.
Priv StrToPriv(Priv def, const char* name);

// The same for a name that need not be NUL-terminated.
Priv PrivOfName(Priv def, std::string_view name);

}  // namespace kavro
