#include "runtime/heap.h"

#include "runtime/halt.h"

namespace {

constexpr uint8_t kHeapOverflowError = 203;
// Blocks start on this boundary, so that a block holds a record with pointer fields.
constexpr uint16_t kGrain = 8;

// Every block, used or free, starts with this header; the blocks lie end to end.
struct BlockHeader {
  uint16_t size;  // header included, a multiple of kGrain
  uint16_t used;
  uint8_t pad[kGrain - 2 * sizeof(uint16_t)];
};
static_assert(sizeof(BlockHeader) == kGrain, "a header is one grain");

alignas(kGrain) uint8_t arena[kHeapArenaBytes];
bool arenaReady = false;
HeapFailureHandler failureHandler = nullptr;

BlockHeader* BlockAt(uint16_t offset) {
  return reinterpret_cast<BlockHeader*>(arena + offset);
}

void PrepareArena() {
  if (arenaReady) return;
  BlockAt(0)->size = kHeapArenaBytes;
  BlockAt(0)->used = 0;
  arenaReady = true;
}

// Joins every run of neighbouring free blocks into one.
void JoinFreeBlocks() {
  for (uint16_t offset = 0; offset < kHeapArenaBytes; offset += BlockAt(offset)->size) {
    BlockHeader* block = BlockAt(offset);
    while (!block->used && offset + block->size < kHeapArenaBytes &&
           !BlockAt(static_cast<uint16_t>(offset + block->size))->used) {
      block->size = static_cast<uint16_t>(
          block->size + BlockAt(static_cast<uint16_t>(offset + block->size))->size);
    }
  }
}

// First fit; the rest of a larger block stays free behind it.
void* TakeBlock(uint16_t size) {
  const uint32_t wanted =
      (static_cast<uint32_t>(size) + sizeof(BlockHeader) + kGrain - 1) / kGrain * kGrain;
  for (uint16_t offset = 0; offset < kHeapArenaBytes; offset += BlockAt(offset)->size) {
    BlockHeader* block = BlockAt(offset);
    if (block->used || block->size < wanted) continue;
    if (block->size - wanted >= 2 * kGrain) {
      BlockHeader* rest = BlockAt(static_cast<uint16_t>(offset + wanted));
      rest->size = static_cast<uint16_t>(block->size - wanted);
      rest->used = 0;
      block->size = static_cast<uint16_t>(wanted);
    }
    block->used = 1;
    return block + 1;
  }
  return nullptr;
}

}  // namespace

HeapFailureHandler SetHeapFailureHandler(HeapFailureHandler handler) {
  HeapFailureHandler previous = failureHandler;
  failureHandler = handler;
  return previous;
}

void* HeapAllocate(uint16_t size) {
  PrepareArena();
  if (void* block = TakeBlock(size)) return block;
  if (failureHandler != nullptr && failureHandler(size) == HeapFailureAnswer::ReturnEmpty)
    return nullptr;
  RunError(kHeapOverflowError);
}

void HeapRelease(void* block) {
  if (block == nullptr) return;
  static_cast<BlockHeader*>(block)[-1].used = 0;
  JoinFreeBlocks();
}

uint16_t HeapLargestFree() {
  PrepareArena();
  uint16_t largest = 0;
  for (uint16_t offset = 0; offset < kHeapArenaBytes; offset += BlockAt(offset)->size) {
    const BlockHeader* block = BlockAt(offset);
    if (!block->used && block->size - sizeof(BlockHeader) > largest)
      largest = static_cast<uint16_t>(block->size - sizeof(BlockHeader));
  }
  return largest;
}
