// Counts the allocations, frees and mutex locks of one thread while a guard is alive: linked
// into a test program, it replaces the allocator and the mutex lock for the whole process,
// plug-ins included.
#pragma once

namespace corvane::testing {

struct RealTimeCounts {
    long Allocations = 0;
    long Locks = 0;
    long Frees = 0;
};

// Counts on the calling thread from construction to destruction.
class CountRealTime {
  public:
    CountRealTime();
    ~CountRealTime();
    CountRealTime(const CountRealTime&) = delete;
    CountRealTime& operator=(const CountRealTime&) = delete;
    RealTimeCounts Counts() const;
};

}  // namespace corvane::testing
