// What the compiler calls on its own: block moves and fills, and the hooks of static
// destructors and pure virtual functions. The program never ends through a return, so
// static destructors are not registered.
#include <stddef.h>
#include <stdint.h>

#include "pc/dos/dos_platform.h"
#include "pc/faults.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  uint32_t di = reinterpret_cast<uintptr_t>(to), si = reinterpret_cast<uintptr_t>(from);
  uint32_t cx = count;
  asm volatile("rep movsb" : "+D"(di), "+S"(si), "+c"(cx) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  unsigned char* d = static_cast<unsigned char*>(to);
  const unsigned char* s = static_cast<const unsigned char*>(from);
  if (d <= s || d >= s + count) return memcpy(to, from, count);
  while (count-- > 0) d[count] = s[count];
  return to;
}

void* memset(void* to, int value, size_t count) {
  uint32_t di = reinterpret_cast<uintptr_t>(to), cx = count;
  asm volatile("rep stosb" : "+D"(di), "+c"(cx) : "a"(value) : "memory");
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  }
  return 0;
}

size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void* __dso_handle = nullptr;

int __cxa_atexit(void (*)(void*), void*, void*) {
  return 0;
}

// A call through an object without its function: a bad pointer, reported as such rather
// than left to hang the node.
void __cxa_pure_virtual() {
  DosFault(PcFault::BadPointer);
}

}  // extern "C"

void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
