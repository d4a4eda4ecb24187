#pragma once

// Who holds the heap: the program that includes this header (exactly one .cpp of it) replaces
// malloc and its family with versions that tag each block with its owner, the graphics driver
// (an allocation made with a driver library — Mesa, LLVM, libGL/EGL, libdrm — among the
// allocating code's nearest callers) or the game (everything else: our code, SDL and the
// libraries it decodes pictures with). It keeps the live and the peak bytes of each owner, so
// that one run tells the game's own memory from the driver's. glibc supports replacing its
// allocator this way; the blocks themselves still come from glibc. Not available under
// AddressSanitizer, which replaces the allocator itself.

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define PAWPAIRS_HEAP_OWNERS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAWPAIRS_HEAP_OWNERS 0
#endif
#endif
#ifndef PAWPAIRS_HEAP_OWNERS
#define PAWPAIRS_HEAP_OWNERS 1
#endif

namespace bench {

struct HeapShare {
    bool available = false;
    double gameMb = 0, gamePeakMb = 0;      // live heap of the game's side, now and at its peak
    double driverMb = 0, driverPeakMb = 0;  // the same for the driver's
};

// Resident memory of the file mappings (program and library code and data) in MB: the driver's
// libraries and the rest, from /proc/self/smaps.
struct MappedShare {
    double driverMb = 0, otherMb = 0;
};

inline bool isDriverLibrary(const char* path) {
    static const char* const kDriver[] = {
        "libLLVM",  "_dri.so", "libgallium", "libGLX",    "libGL.so",  "libEGL",       "libGLES",
        "libglapi", "libdrm",  "libgbm",     "libvulkan", "libOpenGL", "libxshmfence", "libexpat"};
    for (const char* name : kDriver) {
        if (std::strstr(path, name))
            return true;
    }
    return false;
}

inline MappedShare mappedShare() {
    MappedShare share;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool driver = false, file = false;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') != std::string::npos && line.find(':') > line.find(' ')) {
            const std::size_t slash = line.find('/');
            file = slash != std::string::npos;
            driver = file && isDriverLibrary(line.c_str() + slash);
        } else if (file && line.compare(0, 4, "Rss:") == 0) {
            const double mb = std::stod(line.substr(4)) / 1024.0;
            (driver ? share.driverMb : share.otherMb) += mb;
        }
    }
    return share;
}

#if PAWPAIRS_HEAP_OWNERS

}  // namespace bench

// glibc's own allocator, which the replacements below hand the blocks to.
extern "C" {
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_realloc(void*, std::size_t);
}

namespace bench {
namespace heap {

enum Owner : uint32_t { kGame = 0, kDriver = 1 };
constexpr uint32_t kMagic = 0x6a7f3c00;
// Before every block: where the glibc block starts, the size asked for, the owner.
struct alignas(16) Header {
    void* base;
    std::size_t size;
    uint32_t tag;
    uint32_t pad[3];
};

inline std::atomic<std::size_t> live[2];
inline std::atomic<std::size_t> peak[2];

// Code ranges of the loaded objects, each marked driver or not; rebuilt when objects come.
struct Range {
    uintptr_t start, end;
    bool driver;
};
constexpr int kMaxRanges = 1024;
inline Range ranges[kMaxRanges];
inline std::atomic<int> rangeCount{0};
inline std::atomic<unsigned long long> rangeAdds{0};
inline std::atomic_flag rangeLock = ATOMIC_FLAG_INIT;
inline thread_local bool busy = false;

inline int addRange(dl_phdr_info* info, std::size_t, void* out) {
    int& n = *static_cast<int*>(out);
    const bool driver = info->dlpi_name && isDriverLibrary(info->dlpi_name);
    for (int i = 0; i < info->dlpi_phnum && n < kMaxRanges; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X))
            continue;
        ranges[n++] = {info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz,
                       driver};
    }
    rangeAdds.store(info->dlpi_adds, std::memory_order_relaxed);
    return 0;
}

inline int loadedObjectsAdded(dl_phdr_info* info, std::size_t, void* out) {
    *static_cast<unsigned long long*>(out) = info->dlpi_adds;
    return 1;
}

// 1 driver, 0 other code, -1 no loaded object (JIT code, or an object loaded since the table).
inline int codeOwner(uintptr_t pc) {
    const int n = rangeCount.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) {
        if (pc >= ranges[i].start && pc < ranges[i].end)
            return ranges[i].driver ? 1 : 0;
    }
    return -1;
}

inline void refreshRanges() {
    unsigned long long adds = 0;
    dl_iterate_phdr(loadedObjectsAdded, &adds);
    if (adds == rangeAdds.load(std::memory_order_relaxed) && rangeCount.load() > 0)
        return;
    while (rangeLock.test_and_set(std::memory_order_acquire)) {
    }
    int n = 0;
    rangeCount.store(0, std::memory_order_release);
    dl_iterate_phdr(addRange, &n);
    rangeCount.store(n, std::memory_order_release);
    rangeLock.clear(std::memory_order_release);
}

inline Owner ownerOfThisCall() {
    if (busy)
        return kGame;
    busy = true;
    void* frames[10];
    const int depth = backtrace(frames, 10);
    Owner owner = kGame;
    bool refreshed = false;
    // frames[0] is this function's caller chain inside the allocator itself.
    for (int i = 1; i < depth; ++i) {
        int o = codeOwner(reinterpret_cast<uintptr_t>(frames[i]));
        if (o < 0 && !refreshed) {
            refreshRanges();
            refreshed = true;
            o = codeOwner(reinterpret_cast<uintptr_t>(frames[i]));
        }
        if (o == 1) {
            owner = kDriver;
            break;
        }
    }
    busy = false;
    return owner;
}

inline void count(Owner owner, std::size_t size) {
    const std::size_t now = live[owner].fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t high = peak[owner].load(std::memory_order_relaxed);
    while (now > high && !peak[owner].compare_exchange_weak(high, now)) {
    }
}

inline void* allocate(std::size_t size, std::size_t alignment) {
    if (alignment < alignof(Header))
        alignment = alignof(Header);
    const std::size_t extra = sizeof(Header) + alignment - alignof(Header);
    if (size > SIZE_MAX - extra)
        return nullptr;
    char* base = static_cast<char*>(__libc_malloc(size + extra));
    if (!base)
        return nullptr;
    uintptr_t user = reinterpret_cast<uintptr_t>(base) + sizeof(Header);
    user = (user + alignment - 1) / alignment * alignment;
    Header* h = reinterpret_cast<Header*>(user) - 1;
    const Owner owner = ownerOfThisCall();
    h->base = base;
    h->size = size;
    h->tag = kMagic | owner;
    count(owner, size);
    return reinterpret_cast<void*>(user);
}

inline Header* headerOf(void* p) {
    Header* h = static_cast<Header*>(p) - 1;
    return (h->tag & ~1u) == kMagic ? h : nullptr;
}

inline void release(void* p) {
    if (!p)
        return;
    Header* h = headerOf(p);
    if (!h) {
        __libc_free(p);
        return;
    }
    live[h->tag & 1u].fetch_sub(h->size, std::memory_order_relaxed);
    h->tag = 0;
    __libc_free(h->base);
}

}  // namespace heap

inline HeapShare heapShare() {
    constexpr double kMb = 1048576.0;
    HeapShare s;
    s.available = true;
    s.gameMb = heap::live[heap::kGame].load() / kMb;
    s.gamePeakMb = heap::peak[heap::kGame].load() / kMb;
    s.driverMb = heap::live[heap::kDriver].load() / kMb;
    s.driverPeakMb = heap::peak[heap::kDriver].load() / kMb;
    return s;
}

// Starts both owners' peaks again from what they hold now.
inline void resetHeapPeaks() {
    for (int owner : {heap::kGame, heap::kDriver})
        heap::peak[owner].store(heap::live[owner].load());
}

}  // namespace bench

extern "C" {
void* malloc(std::size_t size) {
    return bench::heap::allocate(size, 16);
}
void free(void* p) {
    bench::heap::release(p);
}
void* calloc(std::size_t n, std::size_t size) {
    if (size && n > SIZE_MAX / size)
        return nullptr;
    void* p = bench::heap::allocate(n * size, 16);
    if (p)
        std::memset(p, 0, n * size);
    return p;
}
void* realloc(void* p, std::size_t size) {
    if (!p)
        return malloc(size);
    bench::heap::Header* h = bench::heap::headerOf(p);
    if (!h)
        return __libc_realloc(p, size);  // a block glibc made before the replacement
    void* fresh = bench::heap::allocate(size, 16);
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, p, h->size < size ? h->size : size);
    bench::heap::release(p);
    return fresh;
}
void* memalign(std::size_t alignment, std::size_t size) {
    return bench::heap::allocate(size, alignment);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return bench::heap::allocate(size, alignment);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = bench::heap::allocate(size, alignment);
    if (!p)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    return bench::heap::allocate(size, 4096);
}
void* pvalloc(std::size_t size) {
    return bench::heap::allocate((size + 4095) / 4096 * 4096, 4096);
}
std::size_t malloc_usable_size(void* p) {
    bench::heap::Header* h = p ? bench::heap::headerOf(p) : nullptr;
    return h ? h->size : 0;
}
}

#else

// Not measured: heapShare() reports itself unavailable.
inline HeapShare heapShare() {
    return {};
}
inline void resetHeapPeaks() {}

}  // namespace bench

#endif
