// Tests of variant lists: the string node operations, tables with missing
// slots and node operations that refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flexlist/flexlist.h"
#include "flexlist_testing.h"

namespace kavro {
namespace {

using testing_flex::LinksConsistent;

// Runs the list calls on items that are strings of differing length and checks results, cursor and
// links. The tests go from the string table's own operations, to a list built on that table, to a
// list on kProbeVFT, which forwards to the string table unless told to refuse, and end with a
// table whose slots are null. The probe's switches and counters live in the global gProbe, so the
// fixture resets them before a test fills its list and again before it clears it.
std::string StrAt(const void* item) {
    return static_cast<const char*>(item);
}

// Follows the next links itself, so taking this snapshot does not move the cursor that the tests
// check.
std::vector<std::string> Strings(const FlexList& list) {
    std::vector<std::string> out;
    for (FlexNode* n = list.head; n != nullptr; n = n->next) out.push_back(StrAt(FLitemOf(n)));
    return out;
}

TEST(FlexNodeStr, StoreNeverGrowsTheString) {
    struct Case {
        const char* stored;
        const char* src;
        const char* result;
    };
    // A string keeps at most the length it was made with: "XYZ" has room for three characters, so
    // "ABCDEF" is cut to "ABC", while "A" shortens it. A string made empty has no room and stays
    // empty.
    const Case cases[] = {
        {"XYZ", "ABCDEF", "ABC"}, {"XYZ", "A", "A"},     {"XYZ", "", ""},
        {"", "ABC", ""},          {"XYZ", "ABC", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " <- " << c.src);
        FlexNode* node = FlexNodeStrVFT.makeNode(c.stored);
        ASSERT_NE(node, nullptr);
        char* item = static_cast<char*>(FLitemOf(node));
        // Cutting the source is no failure: the result is 1 for "ABCDEF" as it is for "A".
        EXPECT_EQ(FlexNodeStrVFT.storeItem(item, c.src), 1);
        EXPECT_STREQ(item, c.result);
        // The stored terminator stays where it was: nothing past it was written.
        EXPECT_EQ(item[std::strlen(c.stored)], '\0');
        std::free(node);
    }
}

TEST(FlexNodeStr, CopyAndTake) {
    FlexNode* node = FlexNodeStrVFT.makeNode("HELLO");
    ASSERT_NE(node, nullptr);
    // Filled with x so that the comparison with "HELLO" passes only if the copy wrote the
    // terminator as well.
    char out[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(FlexNodeStrVFT.copyItem(FLitemOf(node), out), 1);
    EXPECT_STREQ(out, "HELLO");
    EXPECT_EQ(FlexNodeStrVFT.takeItem(FLitemOf(node), nullptr), 1);
    // Wipes out what copyItem left, or the last comparison would pass without takeItem writing a
    // thing.
    std::strcpy(out, "xxxxxxxxxxxxxxx");
    EXPECT_EQ(FlexNodeStrVFT.takeItem(FLitemOf(node), out), 1);
    EXPECT_STREQ(out, "HELLO");
    std::free(node);
}

TEST(FlexListVariant, StringsOfAnyLength) {
    FlexList list;
    ASSERT_NE(FLvariant(&list, &FlexNodeStrVFT), nullptr);
    const std::string longText(3000, 'L');
    ASSERT_NE(FLinsD(&list, "B"), nullptr);
    ASSERT_NE(FLinsQD(&list, longText.c_str()), nullptr);
    // The push goes to the head and FLinsQD to the tail, so the items are "", "B" and longText at
    // indexes 1, 2 and 3.
    ASSERT_NE(FLpushD(&list, ""), nullptr);
    EXPECT_EQ(FLinsD(&list, nullptr), nullptr);  // no item to make a node of
    EXPECT_EQ(FLinsQD(&list, nullptr), nullptr);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"", "B", longText}));
    EXPECT_TRUE(LinksConsistent(list));

    // The calls are given no buffer size, so the buffer must hold the longest item: 3000
    // characters and the terminator.
    std::vector<char> out(4096);
    // Index 0 is the place before the first item, from which FLnextD steps to item 1.
    FLmkcur(&list, 0);
    ASSERT_NE(FLnextD(&list, out.data()), nullptr);
    EXPECT_STREQ(out.data(), "");
    ASSERT_NE(FLnextD(&list, out.data()), nullptr);
    EXPECT_STREQ(out.data(), "B");
    EXPECT_EQ(FLrecallD(&list, out.data(), 3), 1);
    EXPECT_EQ(out.data(), longText);
    EXPECT_EQ(FLstoreD(&list, "SHORT", 3), 1);
    EXPECT_EQ(FLtopD(&list, out.data()), FLitemOf(list.head));
    EXPECT_STREQ(out.data(), "");

    // The second FLnextD left the cursor on item 2; the calls with index 3 moved it to item 3. The
    // delete therefore takes "SHORT", which replaced longText there.
    EXPECT_EQ(FLdelD(&list, out.data()), 1);
    EXPECT_STREQ(out.data(), "SHORT");
    EXPECT_EQ(FLpack(&list), nullptr);  // items have no fixed size
    void** ptrs = FLpackPtrs(&list);
    ASSERT_NE(ptrs, nullptr);
    EXPECT_EQ(StrAt(ptrs[0]), "");
    EXPECT_EQ(StrAt(ptrs[1]), "B");
    EXPECT_EQ(ptrs[2], nullptr);
    // Only the array belongs to the caller. The items stay in the list, as the pop that follows
    // shows.
    std::free(ptrs);
    EXPECT_EQ(FLpopD(&list, out.data()), 1);
    EXPECT_STREQ(out.data(), "");
    EXPECT_EQ(FLclear(&list), 1);
}

// A string table that counts its calls and refuses on demand.
struct Probe {
    // A refusing wrapper returns 0 without calling the string table, so item and destination stay
    // as they were.
    bool refuseTake = false;
    bool refuseCopy = false;
    bool refuseStore = false;
    // Counts refused takes too, since ProbeTake counts before it looks at refuseTake.
    int takeCalls = 0;
    int takeCallsWithoutOut = 0;
};
// The operations receive just an item and a buffer, so what steers and counts them has to be
// reachable from outside the call.
Probe gProbe;

int ProbeStore(void* item, const void* src) {
    return gProbe.refuseStore ? 0 : FlexNodeStrVFT.storeItem(item, src);
}
int ProbeCopy(const void* item, void* out) {
    return gProbe.refuseCopy ? 0 : FlexNodeStrVFT.copyItem(item, out);
}
int ProbeTake(void* item, void* out) {
    ++gProbe.takeCalls;
    if (out == nullptr) ++gProbe.takeCallsWithoutOut;
    return gProbe.refuseTake ? 0 : FlexNodeStrVFT.takeItem(item, out);
}
// makeNode is the string table's own, so inserts work whatever the switches say.
const FlexNodeVFT kProbeVFT{FlexNodeStrVFT.makeNode, ProbeStore, ProbeCopy, ProbeTake};

class FlexListProbe : public ::testing::Test {
  protected:
    void SetUp() override {
        gProbe = Probe{};
        FLvariant(&list_, &kProbeVFT);
        for (const char* s : {"P", "Q", "R"}) FLinsQD(&list_, s);
    }
    void TearDown() override {
        // The switches go off first: with refuseTake still set, FLclear would return 0 and leave
        // nodes behind.
        gProbe = Probe{};
        FLclear(&list_);
    }
    FlexList list_{};
    char out_[8] = "-";
};

TEST_F(FlexListProbe, TakeItemRunsWithoutOutAndMayRefuse) {
    EXPECT_EQ(FLpopD(&list_, nullptr), 1);
    EXPECT_EQ(gProbe.takeCallsWithoutOut, 1);
    // With P popped, index 1 is Q, and deleting it leaves R.
    FLmkcur(&list_, 1);
    EXPECT_EQ(FLdelD(&list_, nullptr), 1);
    EXPECT_EQ(gProbe.takeCallsWithoutOut, 2);
    EXPECT_EQ(Strings(list_), (std::vector<std::string>{"R"}));

    gProbe.refuseTake = true;
    FLmkcur(&list_, 1);
    EXPECT_EQ(FLpopD(&list_, out_), 0);
    EXPECT_EQ(FLdelD(&list_, nullptr), 0);
    EXPECT_EQ(FLclear(&list_), 0);
    EXPECT_EQ(list_.count, 1);
    EXPECT_EQ(list_.curIndex, 1);
    EXPECT_TRUE(LinksConsistent(list_));
    // The node forms unlink without asking.
    FlexNode* node = FLpopN(&list_);
    ASSERT_NE(node, nullptr);
    // FLpopN hands the node over to its caller, so TearDown finds an empty list.
    std::free(node);
}

TEST_F(FlexListProbe, FailedCopyPutsTheCursorBack) {
    // On the middle item both directions have a neighbour to step to, which leaves the refused
    // copy as the one reason to fail.
    FLmkcur(&list_, 2);
    gProbe.refuseCopy = true;
    EXPECT_EQ(FLnextD(&list_, out_), nullptr);
    EXPECT_EQ(list_.curIndex, 2);
    EXPECT_EQ(FLprevD(&list_, out_), nullptr);
    EXPECT_EQ(list_.curIndex, 2);
    EXPECT_EQ(FLrecallD(&list_, out_, 3), 0);
    EXPECT_EQ(list_.curIndex, 2);
    EXPECT_EQ(FLtopD(&list_, out_), nullptr);
    // Without out nothing is copied, so nothing can fail.
    EXPECT_NE(FLnextD(&list_, nullptr), nullptr);
    EXPECT_EQ(list_.curIndex, 3);
    EXPECT_NE(FLtopD(&list_, nullptr), nullptr);

    // Now the position to return to is no node at all: cur must be null again after the refused
    // step.
    FLmkcur(&list_, 0);
    EXPECT_EQ(FLnextD(&list_, out_), nullptr);
    EXPECT_EQ(list_.cur, nullptr);
    EXPECT_EQ(FLprevD(&list_, out_), nullptr);
    EXPECT_EQ(list_.cur, nullptr);
    EXPECT_STREQ(out_, "-");
}

TEST_F(FlexListProbe, FailedStorePutsTheCursorBack) {
    // Sets the sorted mark that is checked below. A refused store changes no item, so the order
    // still holds and the mark must stay.
    FLsort(&list_, [](const void* a, const void* b) {
        return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    });
    FLmkcur(&list_, 1);
    gProbe.refuseStore = true;
    EXPECT_EQ(FLstoreD(&list_, "X", 3), 0);
    EXPECT_EQ(list_.curIndex, 1);
    EXPECT_EQ(list_.sorted, 1);
    FLmkcur(&list_, 0);
    EXPECT_EQ(FLstoreD(&list_, "X", 2), 0);
    EXPECT_EQ(list_.curIndex, 0);
    EXPECT_EQ(Strings(list_), (std::vector<std::string>{"P", "Q", "R"}));
}

TEST(FlexListVariant, NullSlotsFail) {
    // Value-initialized, so all its slots are null; a call that needs one reports failure.
    const FlexNodeVFT empty{};
    FlexList list;
    ASSERT_NE(FLvariant(&list, &empty), nullptr);
    EXPECT_EQ(FLinsD(&list, "A"), nullptr);
    EXPECT_EQ(FLinsQD(&list, "A"), nullptr);
    EXPECT_EQ(FLpushD(&list, "A"), nullptr);
    EXPECT_EQ(list.count, 0);

    // Nodes linked in by the caller cannot be copied, stored or taken out.
    FlexNode* node = FlexNodeStrVFT.makeNode("A");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(FLinsN(&list, node), nullptr);
    char out[4] = "-";
    EXPECT_EQ(FLrecallD(&list, out, 1), 0);
    EXPECT_EQ(FLstoreD(&list, "B", 1), 0);
    EXPECT_EQ(FLtopD(&list, out), nullptr);
    FLmkcur(&list, 0);
    EXPECT_EQ(FLnextD(&list, out), nullptr);
    EXPECT_EQ(list.curIndex, 0);
    FLmkcur(&list, 1);
    EXPECT_EQ(FLpopD(&list, nullptr), 0);
    EXPECT_EQ(FLdelD(&list, nullptr), 0);
    EXPECT_EQ(FLclear(&list), 0);
    EXPECT_EQ(list.count, 1);
    EXPECT_STREQ(out, "-");
    // FLdelN unlinks without takeItem and returns the node for the caller to free. FLclear then
    // succeeds, as an empty list has nothing to take.
    std::free(FLdelN(&list));
    EXPECT_EQ(FLclear(&list), 1);
}

}  // namespace
}  // namespace kavro
