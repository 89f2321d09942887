// The process's use of the C allocator.
//
// glibc raises its mapping threshold each time a large block is freed, up to
// 32 MiB, and keeps each thread arena's free top up to twice that before
// giving it back; malloc_trim never trims a thread arena's top. A picture of
// a few megabytes freed on a worker thread then stays resident in that
// thread's arena: after a 4K export, hundreds of megabytes spread over the
// arenas of the threads that decoded, composed and encoded.

#pragma once

#include <cstddef>

namespace foundation::memory {

// From now on, a block of 4 MiB or more (a picture, an encoder's frame, a
// large file's contents) is mapped on its own and unmapped when freed, and a
// thread arena keeps no more than a little of its free top. Called once at
// start, before the worker threads come.
void returnLargeBlocksToTheSystem();

// Asks the system to back a large block that is about to be filled (a
// project's list of frames read or written whole) with huge pages where it
// gives them on request: a fresh block is otherwise faulted in page by
// page, which on a virtual machine costs more than filling it. Harmless,
// and nothing, where the system does not; only worth it for a block that
// is mapped on its own (see above) and not yet touched.
void adviseLargeBlock(void* block, size_t bytes);

// Gives back to the system the freed blocks the allocator still keeps in
// its arenas (after an export, say).
void releaseFreedMemory();

}  // namespace foundation::memory
