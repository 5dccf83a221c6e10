// The heap: blocks handed out from one fixed arena. A request that does not fit asks the
// installed failure handler what to do: end the program with run-time error 203 (the
// default) or give the caller an empty result.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class HeapFailureAnswer : uint8_t { RunError, ReturnEmpty };
using HeapFailureHandler = HeapFailureAnswer (*)(uint16_t size);

// The arena's size in bytes: room for one port with two 5000-byte rings and its record.
constexpr uint16_t kHeapArenaBytes = 10240;

// Installs `handler` (nullptr restores the default) and returns the one it replaces.
HeapFailureHandler SetHeapFailureHandler(HeapFailureHandler handler);

// A block of `size` bytes, aligned for any field; nullptr when it does not fit and the
// failure handler answers ReturnEmpty.
void* HeapAllocate(uint16_t size);
// Gives back a block from HeapAllocate; nullptr is accepted and does nothing.
void HeapRelease(void* block);

// The bytes that the largest free block could hand out now.
uint16_t HeapLargestFree();
