#include "MBM_SmallArrayPool.h"

#include <cstddef>
#include <memory_resource>
#include <mutex>
#include <new>

namespace {

// the alignment of a heap allocation; pieces are whole multiples of it, so that the pool's
// blocks of each size keep it
constexpr std::size_t pieceAlignment = alignof(std::max_align_t);

constexpr std::size_t rounded(std::size_t bytes) {
  return (bytes + pieceAlignment - 1) / pieceAlignment * pieceAlignment;
}

#if !defined(__SANITIZE_ADDRESS__)
struct Pool {
  std::mutex mutex;
  std::pmr::unsynchronized_pool_resource resource{std::pmr::pool_options{0, MBM_pooledBytesMax}};
  std::size_t inUse = 0;
};

// never destroyed: matrices of static lifetime may give their pieces back after exit starts
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}
#endif

}  // namespace

// The address sanitizer sees each piece as a heap allocation of its own, so that it finds
// reads after a piece was given back.
void* MBM_takePooled(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  return ::operator new(bytes, std::align_val_t(pieceAlignment), std::nothrow);
#else
  Pool& p = pool();
  std::lock_guard<std::mutex> lock(p.mutex);
  try {
    void* piece = p.resource.allocate(rounded(bytes), pieceAlignment);
    ++p.inUse;
    return piece;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
#endif
}

void MBM_returnPooled(void* piece, std::size_t bytes) {
  if (!piece) return;
#if defined(__SANITIZE_ADDRESS__)
  (void)bytes;
  ::operator delete(piece, std::align_val_t(pieceAlignment));
#else
  Pool& p = pool();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.resource.deallocate(piece, rounded(bytes), pieceAlignment);
  // the last one back: the pool's chunks go back to the heap
  if (--p.inUse == 0) p.resource.release();
#endif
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
