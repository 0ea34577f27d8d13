// Helpers shared by the flexlist tests: a fixed list of small records on the
// stack, and a check of every link and cursor invariant.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flexlist/flexlist.h"
#include "list_append.h"

namespace kavro::testing_flex {

// A record ordered by key only; tag tells equal keys apart, so a test can
// see whether their order survived.
struct Rec {
    int key;
    int tag;
};

inline int CmpRec(const void* item, const void* key) {
    const int a = static_cast<const Rec*>(item)->key;
    const int b = static_cast<const Rec*>(key)->key;
    return (a > b) - (a < b);
}

inline Rec ItemRec(const void* item) {
    return *static_cast<const Rec*>(item);
}

// A caller-provided header holding Recs, emptied on destruction.
struct RecList {
    FlexList list{};
    RecList() { FLfixed(&list, sizeof(Rec)); }
    RecList(const RecList&) = delete;
    RecList& operator=(const RecList&) = delete;
    ~RecList() { FLclear(&list); }

    void Append(std::initializer_list<Rec> recs) {
        for (const Rec& r : recs) testing::AppendItem(&list, &r);
    }
    void AppendKeys(std::initializer_list<int> keys) {
        for (int k : keys) {
            const Rec r{k, 0};
            testing::AppendItem(&list, &r);
        }
    }
    // Items in link order, read without touching the cursor.
    std::vector<int> Keys() const {
        std::vector<int> keys;
        for (FlexNode* n = list.head; n != nullptr; n = n->next)
            keys.push_back(ItemRec(FLitemOf(n)).key);
        return keys;
    }
    std::vector<int> Tags() const {
        std::vector<int> tags;
        for (FlexNode* n = list.head; n != nullptr; n = n->next)
            tags.push_back(ItemRec(FLitemOf(n)).tag);
        return tags;
    }
    int CurKey() const { return list.cur ? ItemRec(FLitemOf(list.cur)).key : -1; }
};

// Checks count, head and tail, both link directions and that cur is the
// curIndex-th node.
inline ::testing::AssertionResult LinksConsistent(const FlexList& list) {
    if ((list.count == 0) != (list.head == nullptr) || (list.count == 0) != (list.tail == nullptr))
        return ::testing::AssertionFailure()
               << "count " << list.count << " disagrees with head/tail";
    if (list.head != nullptr && list.head->prev != nullptr)
        return ::testing::AssertionFailure() << "head has a prev";
    if (list.tail != nullptr && list.tail->next != nullptr)
        return ::testing::AssertionFailure() << "tail has a next";
    if ((list.cur == nullptr) != (list.curIndex == 0))
        return ::testing::AssertionFailure() << "cur and curIndex " << list.curIndex << " disagree";
    std::uint32_t seen = 0;
    FlexNode* last = nullptr;
    for (FlexNode* n = list.head; n != nullptr; n = n->next) {
        if (++seen > list.count) return ::testing::AssertionFailure() << "more nodes than count";
        if (n->prev != last) return ::testing::AssertionFailure() << "bad prev at " << seen;
        if (seen == list.curIndex && n != list.cur)
            return ::testing::AssertionFailure() << "cur is not node " << list.curIndex;
        last = n;
    }
    if (seen != list.count)
        return ::testing::AssertionFailure() << seen << " nodes, count " << list.count;
    if (last != list.tail) return ::testing::AssertionFailure() << "tail is not the last node";
    if (list.curIndex > list.count) return ::testing::AssertionFailure() << "curIndex past the end";
    return ::testing::AssertionSuccess();
}

}  // namespace kavro::testing_flex
