// Long random runs of list operations against a plain vector model of the
// item order, the cursor position, the sorted flag and the node limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "flexlist/flexlist.h"
#include "flexlist_testing.h"
#include "list_append.h"

namespace kavro {
namespace {

using testing_flex::CmpRec;
using testing_flex::ItemRec;
using testing_flex::LinksConsistent;
using testing_flex::Rec;
using testing_flex::RecList;

// Ignores tags, as CmpRec does. The model's sort and both of its binary searches use this order,
// so they treat the same records as equal as the list does.
bool KeyLess(const Rec& a, const Rec& b) {
    return a.key < b.key;
}

// What the list should hold: items in order, cursor position (0: none).
struct Model {
    std::vector<Rec> items;
    std::size_t cur = 0;
    bool sorted = true;
    std::size_t maxNodes = 65535;

    bool Full() const { return items.size() >= maxNodes; }
    void Sort() { std::stable_sort(items.begin(), items.end(), KeyLess); }
    // One step as FLnextD takes it; false when the end was passed.
    bool StepForward() {
        // With three items the cursor goes 0, 1, 2, 3, 0: stepping past the end leaves no cursor,
        // and the next step starts at the head again. In an empty list it stays 0.
        cur = (cur < items.size()) ? cur + 1 : 0;
        return cur != 0;
    }
    const Rec* Current() const { return cur ? &items[cur - 1] : nullptr; }
};

// Applies each randomly chosen operation to the real list and to the model, then compares their
// whole state. Every rule the model follows is thus an expectation about the list, and a change in
// list behaviour needs the matching change in Apply.
class RandomRun {
  public:
    explicit RandomRun(unsigned seed) : rng_(seed) {
        FLsetCompare(&recs_.list, CmpRec);
        // Setting the compare function clears the flag, even for an empty list.
        model_.sorted = false;
        // A low limit lets the lists fill up within a run, so the refusals of a full list are
        // exercised too.
        FLsetMaxNodes(&recs_.list, 40);
        model_.maxNodes = 40;
    }

    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            const int op = Pick(0, 12);
            SCOPED_TRACE(::testing::Message() << "step " << i << ", operation " << op);
            Apply(op);
            ASSERT_NO_FATAL_FAILURE(Check());
            // Non-fatal failures end the run as well. Once list and model differ, later steps
            // would only repeat the same mismatch.
            if (::testing::Test::HasFailure()) return;
        }
    }

  private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Five possible keys make duplicates frequent, while the rising tag identifies each record for
    // the whole run.
    Rec NewRec() { return Rec{Pick(0, 4), ++lastTag_}; }
    // The range includes 0 and one position past the end, the two kinds of position that leave no
    // cursor.
    std::uint16_t AnyPos() {
        return static_cast<std::uint16_t>(Pick(0, static_cast<int>(model_.items.size()) + 1));
    }

    // The list result must be the model's: null, or the expected item.
    void Expect(const void* got, const Rec* want) {
        if (want == nullptr) {
            EXPECT_EQ(got, nullptr);
            return;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(ItemRec(got).tag, want->tag);
        EXPECT_EQ(got, FLitemOf(recs_.list.cur));
    }

    // An insertion away from the cursor returns the new item all the same.
    void ExpectItem(const void* got, const Rec& want) {
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(ItemRec(got).tag, want.tag);
    }

    void Insert(std::size_t at, const Rec& r) {
        model_.items.insert(model_.items.begin() + static_cast<std::ptrdiff_t>(at), r);
    }
    Rec Erase(std::size_t at) {
        const Rec r = model_.items[at];
        model_.items.erase(model_.items.begin() + static_cast<std::ptrdiff_t>(at));
        return r;
    }

    // Model of every ordered insertion: behind the equal items.
    std::size_t InsertInOrder(const Rec& r) {
        // The binary search below needs ordered items, and the list likewise sorts itself before
        // an ordered insertion.
        if (!model_.sorted) model_.Sort();
        // upper_bound gives the first item greater than r, which is the place behind all equals.
        // With keys 1, 3, 3, 5 and a new 3, at is 3 and the cursor becomes 4.
        const auto at = static_cast<std::size_t>(
            std::upper_bound(model_.items.begin(), model_.items.end(), r, KeyLess) -
            model_.items.begin());
        Insert(at, r);
        model_.cur = at + 1;
        model_.sorted = true;
        return at;
    }

    // Links a node the list handed back in again, by its order.
    void Relink(FlexNode* node) {
        EXPECT_EQ(FLinsSortN(&recs_.list, node), FLitemOf(node));
        InsertInOrder(ItemRec(FLitemOf(node)));
    }

    void Apply(int op) {
        FlexList* list = &recs_.list;
        Model& m = model_;
        const Rec r = NewRec();
        Rec out{-1, -1};
        switch (op) {
            case 0:  // append
                // A full list refuses the item, and the model stays untouched so that Check proves
                // the refusal changed nothing.
                if (m.Full()) return Expect(testing::AppendItem(list, &r), nullptr);
                Insert(m.items.size(), r);
                m.sorted = false;
                return ExpectItem(testing::AppendItem(list, &r), r);
            case 1:  // insert at the cursor
                if (m.Full()) return Expect(FLinsD(list, &r), nullptr);
                // The new item goes right behind the current one and becomes current. With the
                // cursor at 2 it lands at position 3; without a cursor it becomes the head.
                Insert(m.cur, r);
                ++m.cur;
                m.sorted = false;
                return Expect(FLinsD(list, &r), m.Current());
            case 2:  // ordered insertion
                // The limit is tested before any sorting, so a refused insertion must leave an
                // unsorted list in its old order.
                if (m.Full()) return Expect(FLinsSortD(list, &r), nullptr);
                InsertInOrder(r);
                return Expect(FLinsSortD(list, &r), m.Current());
            case 3: {  // pop
                const int result = FLpopD(list, &out);
                EXPECT_EQ(result, m.items.empty() ? 0 : 1);
                if (m.items.empty()) return;
                EXPECT_EQ(out.tag, Erase(0).tag);
                // Removing the head shifts every position down by one. A cursor on the head itself
                // goes from 1 to 0, which means none.
                if (m.cur) --m.cur;
                return;
            }
            case 4: {
                const std::uint16_t pos = AnyPos();
                m.cur = (pos == 0 || pos > m.items.size()) ? 0 : pos;
                return Expect(FLmkcur(list, pos), m.Current());
            }
            case 5:
                m.StepForward();
                return Expect(FLnextD(list, &out), m.Current());
            case 6:
                EXPECT_EQ(FLsort(list, nullptr), 1);
                if (!m.sorted) m.Sort();
                m.sorted = true;
                // Sorting drops the cursor even if the list was already in order.
                m.cur = 0;
                return;
            case 7:
                EXPECT_EQ(FLsetCompare(list, CmpRec), 1);
                m.sorted = false;
                return;
            case 8:
                return FindFirst(r);
            case 9:
                return Expect(FLfindNextD(list, &r), ScanModel(r.key));
            case 10: {  // take the head off and link it in again
                // The popped node belongs to the caller until it is linked again. Relink needs no
                // check for a full list, because taking the node off has just made room.
                FlexNode* node = FLpopN(list);
                if (m.items.empty()) return Expect(node, nullptr);
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(ItemRec(FLitemOf(node)).tag, Erase(0).tag);
                if (m.cur) --m.cur;
                return Relink(node);
            }
            case 11: {
                const int limit = Pick(0, 45);
                // A limit below the present count is refused and the old one stays. A limit equal
                // to the count is accepted, even 0 for an empty list, which is then full at once.
                const bool ok = static_cast<std::size_t>(limit) >= m.items.size();
                EXPECT_EQ(FLsetMaxNodes(list, static_cast<std::uint16_t>(limit)), ok ? 1 : 0);
                if (ok) m.maxNodes = static_cast<std::size_t>(limit);
                return;
            }
            default:
                if (Pick(0, 9) != 0) return;  // clearing is rare, so lists grow
                // Clearing keeps the node limit and the compare function: the model leaves
                // maxNodes alone, and later sorts without a function are still expected to return
                // 1.
                EXPECT_EQ(FLclear(list), 1);
                m.items.clear();
                m.cur = 0;
                m.sorted = true;
                return;
        }
    }

    void FindFirst(const Rec& key) {
        Model& m = model_;
        if (m.sorted) {
            const auto lb = static_cast<std::size_t>(
                std::lower_bound(m.items.begin(), m.items.end(), key, KeyLess) - m.items.begin());
            const bool hit = lb < m.items.size() && m.items[lb].key == key.key;
            // A miss leaves the cursor on the last smaller item. With keys 1, 3, 5, a search for 4
            // gives lb 2, so the cursor stands on 3 although the result is null; a search for 0
            // leaves no cursor.
            m.cur = hit ? lb + 1 : lb;
            return Expect(FLfindFirstD(&recs_.list, &key), hit ? m.Current() : nullptr);
        }
        // Without order the search must start at the head, so the cursor is dropped before
        // stepping.
        m.cur = 0;
        return Expect(FLfindFirstD(&recs_.list, &key), ScanModel(key.key));
    }

    // The stepping search from the model's cursor: every item in a list
    // without order, one item in a list in order.
    const Rec* ScanModel(int key) {
        Model& m = model_;
        while (m.StepForward()) {
            if (m.Current()->key == key) return m.Current();
            // In an ordered list any further equal item is the direct neighbour, so one step
            // decides. On a miss the cursor stays on the item just reached.
            if (m.sorted) return nullptr;
        }
        return nullptr;
    }

    void Check() {
        const FlexList& list = recs_.list;
        // The links are checked first so that the walk below is known to end, and the count next
        // so that i stays within the model's items.
        ASSERT_TRUE(LinksConsistent(list));
        ASSERT_EQ(list.count, model_.items.size());
        ASSERT_EQ(list.curIndex, model_.cur);
        ASSERT_EQ(list.sorted, model_.sorted ? 1 : 0);
        ASSERT_EQ(list.maxNodes, model_.maxNodes);
        std::size_t i = 0;
        for (FlexNode* n = list.head; n != nullptr; n = n->next, ++i) {
            ASSERT_EQ(ItemRec(FLitemOf(n)).tag, model_.items[i].tag) << "at position " << i + 1;
            ASSERT_EQ(ItemRec(FLitemOf(n)).key, model_.items[i].key) << "at position " << i + 1;
        }
    }

    std::mt19937 rng_;
    RecList recs_;
    Model model_;
    int lastTag_ = 0;
};

TEST(FlexListRandom, MatchesVectorModel) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // Each seed gets a fresh list and model, so state does not carry over from one run to the
        // next.
        RandomRun run(seed);
        run.Run(4000);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace kavro
