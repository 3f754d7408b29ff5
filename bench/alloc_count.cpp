#include "bench/alloc_count.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread: the measured code runs on one thread, and a locked add on every allocation would cost
// more than some of the allocations it counts.
thread_local int64_t tAllocations = 0;

void counted()
{
    ++tAllocations;
}

// Both go to the C library's functions, which are wrapped and counted below.
void* allocate(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a non-zero multiple of the alignment.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}
} // namespace

int64_t allocationCount()
{
    return tAllocations;
}

// ---- operator new and delete, every replaceable form ----------------------------------------------

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
    {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    if (void* p = allocateAligned(size, align))
    {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, align);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

// ---- the C library's allocation functions, for code linked into this binary (see CMakeLists) -------

extern "C"
{
    void* __real_malloc(std::size_t size);
    void* __real_calloc(std::size_t count, std::size_t size);
    void* __real_realloc(void* p, std::size_t size);
    void* __real_aligned_alloc(std::size_t align, std::size_t size);
    int __real_posix_memalign(void** out, std::size_t align, std::size_t size);

    void* __wrap_malloc(std::size_t size)
    {
        counted();
        return __real_malloc(size);
    }
    void* __wrap_calloc(std::size_t count, std::size_t size)
    {
        counted();
        return __real_calloc(count, size);
    }
    void* __wrap_realloc(void* p, std::size_t size)
    {
        counted();
        return __real_realloc(p, size);
    }
    void* __wrap_aligned_alloc(std::size_t align, std::size_t size)
    {
        counted();
        return __real_aligned_alloc(align, size);
    }
    int __wrap_posix_memalign(void** out, std::size_t align, std::size_t size)
    {
        counted();
        return __real_posix_memalign(out, align, size);
    }
}
