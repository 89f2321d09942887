#include "platform/foundation/Memory.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace foundation::memory {

namespace {
constexpr int kLargeBlockBytes = 4 << 20;
}

// Setting either value by hand also stops glibc moving both of them.
void returnLargeBlocksToTheSystem() { mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes); }

void adviseLargeBlock(void* block, size_t bytes) {
    // A smaller block lies in the heap, among blocks that are not ours.
    if (bytes < size_t(kLargeBlockBytes)) return;
    // Only whole huge pages inside the block: the advice covers whole pages,
    // and what lies around the block is not ours to advise.
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void releaseFreedMemory() { malloc_trim(0); }

}  // namespace foundation::memory
