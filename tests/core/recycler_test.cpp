#include "platform/core/recycler.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
// A block size of its own, so no other code's blocks mix in.
using Blocks = hdi::core::Recycler<48>;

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

    // The last block given is the first taken again.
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
    using Small = hdi::core::Recycler<56>;
    std::vector<void*> blocks(Small::kLimit + 2);
    for (void*& p : blocks)
    {
        p = Small::take();
    }
    for (void* p : blocks)
    {
        Small::give(p);
    }
    // Only the first kLimit given are kept: the last two went back, and are not handed out first.
    void* again = Small::take();
    EXPECT_EQ(again, blocks[Small::kLimit - 1]);
    Small::give(again);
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
