// Counts the allocations and mutex locks of one thread while a guard is alive: linked into a test
// program, it replaces the allocator and the mutex lock for the whole process, plug-ins included.
#include "allocation_counter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// Stands in for the C allocator, the C++ new and delete operators and pthread_mutex_lock, counting
// each call before or after passing it to the real implementation. The operators go through
// malloc, aligned_alloc and free, so they are counted there and not a second time. Counters and
// switch are thread-local, and the guard object zeroes and turns them on for its own thread.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long locks = 0;
thread_local long frees = 0;

void Note() {
    if (counting) ++allocations;
}
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    Note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Note();
    return __libc_calloc(count, size);
}
// Counts as one allocation even when the block moves; the release of the old block is not added to
// frees.
void* realloc(void* p, std::size_t size) {
    Note();
    return __libc_realloc(p, size);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    Note();
    *p = __libc_memalign(alignment, size);
    // Failure is reported through the return value, as posix_memalign requires.
    return *p ? 0 : 12;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}
void free(void* p) {
    if (counting && p) ++frees;
    __libc_free(p);
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using Lock = int (*)(pthread_mutex_t*);
    // Calling the function by name would recurse into this one; RTLD_NEXT finds the next
    // definition in the search order, and the static keeps it after the first call.
    static Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting) ++locks;
    return real(mutex);
}
}

void* operator new(std::size_t size) {
    // malloc(0) may return null, which would be taken for exhaustion here, so an empty request
    // asks for one byte.
    void* p = malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
    // alignment 32 become 71 & ~31 = 64.
    void* p = aligned_alloc(std::size_t(alignment),
                            (size + std::size_t(alignment) - 1) & ~(std::size_t(alignment) - 1));
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    free(p);
}

namespace corvane::testing {

CountRealTime::CountRealTime() {
    // Guards on one thread must not overlap: a second would zero the first one's counts and, when
    // destroyed, stop counting for both.
    allocations = 0;
    locks = 0;
    frees = 0;
    counting = true;
}
CountRealTime::~CountRealTime() {
    counting = false;
}
RealTimeCounts CountRealTime::Counts() const {
    return {allocations, locks, frees};
}

}  // namespace corvane::testing
