// Blocks of one kind of object kept for reuse. The framework makes and frees a few small objects for
// every art of every query; taking them from the general allocator and giving them back cost more
// than the objects' own work on a large selection. The last block given is the first taken: a small
// query after a large one reuses the few blocks still in the caches rather than going through all
// the large one left, and the next query's objects still lie in a run, the last one's turned round.
//
// One thread keeps the blocks, the first to make or free one: the host runs a plug-in's calls on its
// main thread. Other threads go to the allocator, which also takes back whatever a thread frees
// there, as every block came from it. The kept blocks go back when the module is unloaded.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HDI_RECYCLER_OFF 1 // the address checker watches every block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HDI_RECYCLER_OFF 1
#endif
#endif

namespace hdi::core
{
template <typename Kind> class Recycler
{
    static constexpr std::size_t Size = sizeof(Kind);
    static_assert(Size >= sizeof(void*));

public:
    static void* take()
    {
#ifndef HDI_RECYCLER_OFF
        if (keptHere() && kept_.head != nullptr)
        {
            Block* block = kept_.head;
            kept_.head = block->next;
            --kept_.count;
            return block;
        }
#endif
        return ::operator new(Size);
    }

    static void give(void* p) noexcept
    {
        if (p == nullptr)
        {
            return;
        }
#ifndef HDI_RECYCLER_OFF
        if (keptHere() && kept_.count < kLimit)
        {
            kept_.head = ::new (p) Block{kept_.head};
            ++kept_.count;
            return;
        }
#endif
        ::operator delete(p);
    }

    // Beyond this many kept blocks, freed blocks go back to the allocator.
    static constexpr std::size_t kLimit = std::size_t{1} << 20;

private:
    struct Block
    {
        Block* next;
    };

    struct Kept
    {
        std::atomic<std::uintptr_t> keeper{0};
        Block* head = nullptr;
        std::size_t count = 0;
        bool closed = false;
    };

    // Gives the kept blocks back when the module is unloaded; nothing is kept after.
    struct Closer
    {
        ~Closer()
        {
            kept_.closed = true;
            while (kept_.head != nullptr)
            {
                Block* next = kept_.head->next;
                ::operator delete(kept_.head);
                kept_.head = next;
            }
            kept_.count = 0;
        }
    };

    // True on the keeping thread while blocks are kept; the first thread to ask becomes it.
    static bool keptHere() noexcept
    {
        thread_local char mark;
        const auto me = reinterpret_cast<std::uintptr_t>(&mark);
        std::uintptr_t keeper = kept_.keeper.load(std::memory_order_relaxed);
        if (keeper != me)
        {
            if (keeper != 0 || !kept_.keeper.compare_exchange_strong(keeper, me))
            {
                return false;
            }
            static Closer closer;
        }
        return !kept_.closed;
    }

    // Never destroyed, so a block freed during the module's own tear-down still finds it.
    static constinit inline Kept kept_{};
};

// A class's own operator new and delete: objects of exactly the class's size (not of a larger class
// made from it) from the class's recycler.
template <typename T> void* takeBlockFor(std::size_t size)
{
    return size == sizeof(T) ? Recycler<T>::take() : ::operator new(size);
}

template <typename T> void giveBlockFor(void* p, std::size_t size) noexcept
{
    if (size == sizeof(T))
    {
        Recycler<T>::give(p);
    }
    else
    {
        ::operator delete(p);
    }
}

// An allocator of single objects from a recycler, for std::allocate_shared's record and counts.
template <typename T> struct RecyclingAllocator
{
    using value_type = T;
    RecyclingAllocator() = default;
    template <typename U> RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(takeBlockFor<T>(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { giveBlockFor<T>(p, n * sizeof(T)); }
    template <typename U> bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }
};
} // namespace hdi::core
