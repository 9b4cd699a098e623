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

// pieces are handed out in units of 16 bytes, the alignment of a heap allocation
constexpr std::size_t unitBytes = 16;
constexpr std::size_t classCount = MBM_pooledBytesMax / unitBytes;
constexpr std::size_t slabBytes = 64 * 1024;

struct FreePiece {
  FreePiece* next;
};

struct Pool {
  std::mutex mutex;
  FreePiece* freeLists[classCount] = {};
  std::vector<char*> slabs;
  char* next = nullptr;
  char* end = nullptr;
  std::size_t inUse = 0;
};

// never destroyed: matrices of static lifetime may give their pieces back after exit starts
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

std::size_t classOf(std::size_t bytes) { return (bytes + unitBytes - 1) / unitBytes - 1; }

std::size_t roundedBytes(std::size_t bytes) { return (classOf(bytes) + 1) * unitBytes; }

}  // namespace

void* MBM_takePooled(std::size_t size) {
  Pool& p = pool();
  const std::size_t bytes = roundedBytes(size);
  std::lock_guard<std::mutex> lock(p.mutex);
  FreePiece*& head = p.freeLists[classOf(size)];
  char* piece = nullptr;
  if (head) {
    piece = reinterpret_cast<char*>(head);
    MBM_UNPOISON(piece, bytes);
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
    piece = p.next;
    p.next += bytes;
    MBM_UNPOISON(piece, bytes);
  }
  ++p.inUse;
  return piece;
}

void MBM_returnPooled(void* piece, std::size_t size) {
  if (!piece) return;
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
    for (FreePiece*& head : p.freeLists) head = nullptr;
    p.next = p.end = nullptr;
    return;
  }
  FreePiece* entry = reinterpret_cast<FreePiece*>(piece);
  FreePiece*& head = p.freeLists[classOf(size)];
  entry->next = head;
  head = entry;
  MBM_POISON(piece, roundedBytes(size));
}

void* MBM_newPooledObject(std::size_t bytes) {
  if (bytes == 0 || bytes > MBM_pooledBytesMax) return ::operator new(bytes);
  void* object = MBM_takePooled(bytes);
  if (!object) throw std::bad_alloc();
  return object;
}

void MBM_deletePooledObject(void* object, std::size_t bytes) noexcept {
  if (bytes == 0 || bytes > MBM_pooledBytesMax)
    ::operator delete(object);
  else
    MBM_returnPooled(object, bytes);
}
