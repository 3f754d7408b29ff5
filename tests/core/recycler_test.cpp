#include "platform/core/recycler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// Kinds of their own, so no other code's blocks mix in.
struct TestBlock
{
    char bytes[48];
};
struct OtherTestBlock
{
    char bytes[48];
};
using Blocks = hdi::core::Recycler<TestBlock>;

#ifdef HDI_RECYCLER_OFF
constexpr bool kRecycling = false;
#else
constexpr bool kRecycling = true;
#endif

TEST(Recycler, KeepsBlocksForTheKeepingThreadOnly)
{
    if (!kRecycling)
    {
        GTEST_SKIP() << "the address checker's build hands every block to the allocator";
    }
    // The test's thread is the first to use this size, so it keeps the blocks.
    void* first = Blocks::take();
    void* second = Blocks::take();
    Blocks::give(first);
    Blocks::give(second);

    // Another thread neither gets a kept block nor keeps what it frees.
    std::vector<void*> elsewhere;
    std::thread other(
        [&]
        {
            void* mine = Blocks::take();
            elsewhere.push_back(mine);
            Blocks::give(mine);
            elsewhere.push_back(Blocks::take());
            Blocks::give(elsewhere.back());
        });
    other.join();
    for (void* p : elsewhere)
    {
        EXPECT_NE(p, first);
        EXPECT_NE(p, second);
    }

    // The last block given comes back first, while it is still in the caches.
    EXPECT_EQ(Blocks::take(), second);
    EXPECT_EQ(Blocks::take(), first);
    Blocks::give(first);
    Blocks::give(second);
}

TEST(Recycler, GivesBlocksBeyondItsLimitBackToTheAllocator)
{
    if (!kRecycling)
    {
        GTEST_SKIP() << "the address checker's build hands every block to the allocator";
    }
    using Small = hdi::core::Recycler<OtherTestBlock>;
    std::vector<void*> given(Small::kLimit + 2);
    for (void*& p : given)
    {
        p = Small::take();
    }
    for (void* p : given)
    {
        Small::give(p);
    }
    // The first kLimit given are kept and come back, the last kept first; the last two went to the
    // allocator, so the block taken after the kept ones is not the first of those two.
    std::vector<void*> taken(Small::kLimit + 1);
    for (void*& p : taken)
    {
        p = Small::take();
    }
    EXPECT_TRUE(std::equal(taken.begin(), taken.end() - 1, given.rend() - Small::kLimit));
    EXPECT_NE(taken.back(), given[Small::kLimit]);
    for (void* p : taken)
    {
        Small::give(p);
    }
}

TEST(Recycler, AllocatorForSharedRecordsKeepsOneObjectAtATime)
{
    struct Record
    {
        int a = 1;
        double b = 2.0;
    };
    auto shared = std::allocate_shared<Record>(hdi::core::RecyclingAllocator<Record>());
    auto copy = shared;
    shared.reset();
    EXPECT_EQ(copy->a, 1);
    EXPECT_EQ(copy->b, 2.0);

    // Arrays go straight to the allocator.
    hdi::core::RecyclingAllocator<Record> alloc;
    Record* many = alloc.allocate(3);
    alloc.deallocate(many, 3);
}
} // namespace
