// The host's allocator. Every block a plug-in hands to the host comes from
// here, and the host gives every block back here.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// A block of at least `size` bytes, or null. The size is the host's 32-bit
// quantity; callers refuse larger requests before they get here.
void* MyAllocate(unsigned int size);
// Gives back a block from MyAllocate. Null is ignored.
void MyFree(void* block);
}

// Controls of the stand-in allocator, for tests and tools; not part of the
// host protocol.
namespace zebexp {

// Blocks handed out by MyAllocate and not yet given back.
std::size_t LiveBlocks();
// Requests MyAllocate has seen since the process started.
std::uint64_t AllocationRequests();
// The nth request from now (1 = the next one) returns null; 0 disarms.
void FailAllocationAt(std::uint64_t n);
// Every request from the nth on (1 = the next one) returns null; 0 disarms.
void FailAllocationsFrom(std::uint64_t n);
// The block MyFree took last (null before any).
const void* LastFreedBlock();
// MyFree calls on blocks that are not live: blocks MyAllocate never handed
// out or already took back. Such blocks are left alone and only counted.
std::uint64_t ForeignFrees();
// Those of them that gave back a block a second time (one of the last
// 16384 blocks freed; an older one counts as foreign only).
std::uint64_t DoubleFrees();

// Requests MyAllocate answered with null because the system had no memory
// (not those FailAllocationAt or FailAllocationsFrom failed). A creator
// that gives null while this count rose ran out of memory: the host says
// so (std::bad_alloc) rather than report the object missing.
std::uint64_t RefusedBySystem();
// Throws std::bad_alloc when the count is past `before`.
void ThrowIfRefusedSince(std::uint64_t before);

// A block held back for the moments after memory runs out, so that the
// exception that says so, and the line that reports it, find room. It goes
// back to the system the first time the system refuses MyAllocate a block,
// and when operator new finds no memory: KeepReserve installs a new-handler
// that gives the reserve back and throws std::bad_alloc. False when the
// reserve itself could not be had. 0 bytes gives any reserve back and
// takes the handler away.
bool KeepReserve(std::size_t bytes);

// Whether MyAllocate serves blocks of up to 512 bytes from its slabs (the
// default) or every block from malloc (the default under AddressSanitizer,
// so that it sees each block's edges). Blocks from either stay valid, and
// are given back as usual, after a change. Returns the setting before.
bool PoolSmallBlocks(bool on);

}  // namespace zebexp
