#include "MBM_SmallArrayPool.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MBM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MBM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define MBM_POISON(p, n) ((void)(p), (void)(n))
#define MBM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// arrays are handed out in units of two doubles, so that each keeps the 16-byte alignment of
// a heap array
constexpr std::size_t unitBytes = 2 * sizeof(double);
constexpr unsigned classCount = (MBM_pooledArrayMax + 1) / 2;
constexpr std::size_t slabBytes = 64 * 1024;

struct FreeArray {
  FreeArray* next;
};

struct Pool {
  std::mutex mutex;
  FreeArray* freeLists[classCount] = {};
  std::vector<char*> slabs;
  char* next = nullptr;
  char* end = nullptr;
  std::size_t inUse = 0;
};

// never destroyed: matrices of static lifetime may give their arrays back after exit starts
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

unsigned classOf(unsigned count) { return (count + 1) / 2 - 1; }

std::size_t bytesOf(unsigned count) { return (classOf(count) + 1) * unitBytes; }

}  // namespace

double* MBM_takePooledArray(unsigned count) {
  Pool& p = pool();
  const std::size_t bytes = bytesOf(count);
  std::lock_guard<std::mutex> lock(p.mutex);
  FreeArray*& head = p.freeLists[classOf(count)];
  char* array = nullptr;
  if (head) {
    array = reinterpret_cast<char*>(head);
    MBM_UNPOISON(array, bytes);
    head = head->next;
  } else {
    if (static_cast<std::size_t>(p.end - p.next) < bytes) {
      char* slab = static_cast<char*>(::operator new(slabBytes, std::nothrow));
      if (!slab) return nullptr;
      try {
        p.slabs.push_back(slab);
      } catch (const std::bad_alloc&) {
        ::operator delete(slab);
        return nullptr;
      }
      MBM_POISON(slab, slabBytes);
      p.next = slab;
      p.end = slab + slabBytes;
    }
    array = p.next;
    p.next += bytes;
    MBM_UNPOISON(array, bytes);
  }
  ++p.inUse;
  return reinterpret_cast<double*>(array);
}

void MBM_returnPooledArray(double* array, unsigned count) {
  if (!array) return;
  Pool& p = pool();
  std::lock_guard<std::mutex> lock(p.mutex);
  if (--p.inUse == 0) {
    // the last one back: every slab is free
    for (char* slab : p.slabs) {
      MBM_UNPOISON(slab, slabBytes);
      ::operator delete(slab);
    }
    p.slabs.clear();
    p.slabs.shrink_to_fit();
    for (FreeArray*& head : p.freeLists) head = nullptr;
    p.next = p.end = nullptr;
    return;
  }
  FreeArray* entry = reinterpret_cast<FreeArray*>(array);
  FreeArray*& head = p.freeLists[classOf(count)];
  entry->next = head;
  head = entry;
  MBM_POISON(array, bytesOf(count));
}
