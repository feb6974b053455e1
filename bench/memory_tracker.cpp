// Replaces the global allocation functions of a benchmark program to count
// live heap bytes. Each block carries its size in a header so that frees
// are counted exactly.
#include "memory_tracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/resource.h>

namespace {
std::atomic<std::size_t> current{0};
std::atomic<std::size_t> peak{0};

// Header size equals the alignment of max_align_t, so the pointer returned just past it keeps the
// alignment malloc gives, and the header is large enough to hold the size_t written into it.
constexpr std::size_t HEADER = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + HEADER));
    if (block == nullptr) {
        throw std::bad_alloc{};
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    // fetch_add returns the value before the addition, so adding size again gives the live total
    // that includes this block.
    const auto now = current.fetch_add(size) + size;
    auto seen = peak.load();
    // Raises peak only while now is above it; a failed compare_exchange reloads seen, so if
    // another thread stored a larger peak first the loop stops. Example: seen 100, now 150 stores
    // 150; if 200 was stored meanwhile, seen becomes 200 and nothing is written.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return block + HEADER;
}

void release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    // Steps back to the start of the malloc block, where allocate wrote the requested size that
    // current must lose.
    auto* block = static_cast<unsigned char*>(pointer) - HEADER;
    current.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}
} // namespace

namespace quarn::bench {
std::size_t current_bytes() {
    return current.load();
}
std::size_t peak_bytes() {
    return peak.load();
}
void reset_peak() {
    // The peak restarts from the live bytes, so a later peak_bytes() minus current_bytes() taken
    // at this point gives the growth of the measured step alone.
    peak.store(current.load());
}
std::size_t minor_page_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_minflt);
}
} // namespace quarn::bench

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
// The size passed to sized delete is ignored; the header is read instead, so sized and unsized
// frees subtract the same amount.
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}
