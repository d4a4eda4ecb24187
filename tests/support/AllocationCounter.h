#pragma once

namespace testsupport {

// Counts the heap allocations (operator new, in every form but the over-aligned ones) the
// calling thread makes while the counter lives. Linking this replaces the global allocation
// functions of the test program with counting ones that use malloc and free.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since the counter was made (or last reset).
    long count() const;
    void reset();

private:
    long _start;
};

}  // namespace testsupport
