/*
 * Each replaced form of operator new raises a tally kept per thread, and a counter reports how far
 * the tally has grown since its own start mark. Resetting moves only that mark, so counters can
 * nest; frees never lower the count.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Being per thread, it needs no locking, but a counter must be read on the thread that made it.
thread_local long tAllocations = 0;

void* allocate(std::size_t size) {
    ++tAllocations;
    // malloc(0) may return null, which the callers would take for a failed allocation.
    return std::malloc(size ? size : 1);
}
}  // namespace

// malloc and free pair up in every form below, so sanitizers see matching calls.
void* operator new(std::size_t size) {
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace testsupport {

AllocationCounter::AllocationCounter() : _start(tAllocations) {}

AllocationCounter::~AllocationCounter() = default;

long AllocationCounter::count() const {
    return tAllocations - _start;
}

void AllocationCounter::reset() {
    _start = tAllocations;
}

}  // namespace testsupport
