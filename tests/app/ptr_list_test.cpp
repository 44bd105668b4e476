// PtrList: 1-based positions, insert/positionOf/remove rules, no ownership.
#include "core/base/ptr_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a PtrList places, finds and removes pointers, and that it leaves the objects behind
// them alone. A Three holds three numbers and a list pointing at them in positions 1 to 3, and the
// tests build a new one whenever they need an unchanged list. Entries are compared by address, not
// by value.
struct Three {
    int a = 1, b = 2, c = 3;
    app::PtrList<int> list;
    Three() {
        list.append(&a);
        list.append(&b);
        list.append(&c);
    }
};

TEST(PtrList, InsertPutsTheEntryAtThePosition) {
    int x = 0;
    // Positions below 1 count as the front, so -3, 0 and 1 all put the entry first.
    for (long long n : {-3LL, 0LL, 1LL}) {
        Three t;
        EXPECT_EQ(t.list.insert(&x, n), 1);
        EXPECT_EQ(t.list.first(), &x) << "insert at " << n;
    }
    Three t;
    // The entry takes position 2 and pushes b to 3. The list then holds four, so position 9 is
    // past the end and the next entry is appended.
    t.list.insert(&x, 2);
    EXPECT_EQ(t.list.at(2), &x);
    EXPECT_EQ(t.list.at(3), &t.b);
    t.list.insert(&x, t.list.count() + 5);
    EXPECT_EQ(t.list.last(), &x);
    EXPECT_EQ(t.list.count(), 5);
}

TEST(PtrList, PositionsOutsideTheListGiveNone) {
    Three t;
    EXPECT_EQ(t.list.at(0), nullptr);
    EXPECT_EQ(t.list.at(-1), nullptr);
    EXPECT_EQ(t.list.at(4), nullptr);
    EXPECT_EQ(t.list.at(1), &t.a);
    EXPECT_EQ(t.list.at(3), &t.c);
    app::PtrList<int> empty;
    EXPECT_EQ(empty.at(1), nullptr);
    EXPECT_EQ(empty.first(), nullptr);
    EXPECT_EQ(empty.last(), nullptr);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(PtrList, PositionOfAMissingPointerIsCountPlusOne) {
    Three t;
    int other = 9;
    EXPECT_EQ(t.list.positionOf(&t.b), 2);
    // Three entries give 4 for a missing pointer, so a result above count() means not found.
    EXPECT_EQ(t.list.positionOf(&other), 4);
    app::PtrList<int> empty;
    EXPECT_EQ(empty.positionOf(&other), 1);
}

TEST(PtrList, RemoveTakesOnlyTheFirstOccurrence) {
    Three t;
    // The list is now a, b, c, a. Removing a once leaves b, c, a, with the second a at position 3;
    // removing the first entry then brings c to the front.
    t.list.append(&t.a);
    EXPECT_EQ(t.list.remove(&t.a), 1);
    EXPECT_EQ(t.list.count(), 3);
    EXPECT_EQ(t.list.last(), &t.a);
    EXPECT_EQ(t.list.positionOf(&t.a), 3);
    int other = 0;
    EXPECT_EQ(t.list.remove(&other), 0);
    EXPECT_EQ(t.list.removeFirst(), 1);
    EXPECT_EQ(t.list.first(), &t.c);
    EXPECT_EQ(t.list.removeLast(), 1);
    EXPECT_EQ(t.list.removeLast(), 1);
    // The list is empty by now, and removing from it returns 0 instead of failing.
    EXPECT_EQ(t.list.removeLast(), 0);
    EXPECT_EQ(t.list.removeFirst(), 0);
}

TEST(PtrList, ClearingLeavesTheObjectsToTheirOwner) {
    auto* text = new std::string("kept");
    {
        app::PtrList<std::string> list;
        list.append(text);
        list.clear();
        EXPECT_TRUE(list.isEmpty());
        // The list goes out of scope while it still holds the pointer, so its destructor is tested
        // as well as clear().
        list.prepend(text);
    }
    EXPECT_EQ(*text, "kept");  // still alive after the list is gone
    delete text;
}

}  // namespace
