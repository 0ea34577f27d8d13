// The rule of one file password in its plain form: a search of the
// candidate list under the path compare function. The checks apply every
// password in one pass (ApplyFilePasswords); this is the form the tests
// hold that pass against.
#pragma once

#include <string_view>

#include "base/config.h"

namespace kavro {

// Every candidate still Okay whose path contains name (upper case) becomes
// BadPassword unless its request carried password (case ignored). An empty
// name is contained in every path, so it guards every file.
void ApplyFilePassword(RspList* list, const char* name, std::string_view password);

}  // namespace kavro
