/*
 * Searches the candidate list by path and turns Okay matches into BadPassword where the request's
 * password is absent or differs; a match that has already failed for another reason keeps its
 * status.
 */
#include "file_password_reference.h"

#include "base/text.h"
#include "flexlist/flexlist.h"
#include "request/request.h"

namespace kavro {

void ApplyFilePassword(RspList* list, const char* name, std::string_view password) {
    for (void* item = FLscanFirstD(list, CmpRspInfoToPath, name); item != nullptr;
         item = FLscanNextD(list, CmpRspInfoToPath, name)) {
        RspInfo* rsp = FLrecordOf<RspInfo>(item);
        const bool fits = rsp->req != nullptr && rsp->req->password.has_value() &&
                          EqualNoCase(*rsp->req->password, password);
        if (rsp->status == Okay && !fits) rsp->status = BadPassword;
    }
}

}  // namespace kavro
