/*
 * Builds several small matrices in one piece of memory and takes them down again. create checks
 * all sizes before it takes memory, so a refusal leaves the slots untouched. Teardown is split:
 * release runs the destructor of a block, and the destructor of the storage gives back the memory,
 * so blocks have to be released first.
 */
#include "MBM_GeneralBlockStorage.h"

#include <cstdint>
#include <functional>
#include <new>

namespace {

constexpr std::size_t objectBytes = sizeof(MBM_GeneralDenseMatrix);
static_assert(objectBytes % alignof(double) == 0, "the values follow the objects aligned");
static_assert(alignof(MBM_GeneralDenseMatrix) <= alignof(std::max_align_t),
              "operator new aligns the objects");

}  // namespace

MBM_GeneralBlockStorage::~MBM_GeneralBlockStorage() {
  if (storage != nullptr && static_cast<const Header*>(storage)->onHeap) ::operator delete(storage);
}

bool MBM_GeneralBlockStorage::create(unsigned count, const unsigned* rows, const unsigned* cols,
                                     MBM_DenseStandAloneMatrix** const* slots, void* room,
                                     std::size_t roomBytes, double* values, unsigned symmetric) {
  if (storage != nullptr || count == 0 || count > maxBlocks) return false;
  std::uint64_t elements = 0;
  for (unsigned k = 0; k < count; ++k) {
    // Multiplied in 64 bits: 65536 x 65536 gives 2^32 and is refused, where a 32-bit product would
    // wrap to 0.
    const std::uint64_t n = static_cast<std::uint64_t>(rows[k]) * cols[k];
    if (n == 0 || n >= (std::uint64_t{1} << 32)) return false;
    if ((symmetric >> k & 1u) != 0 && rows[k] != cols[k]) return false;
    elements += n;
  }
  const std::uint64_t bytes =
      headerBytes + count * objectBytes + (values != nullptr ? 0 : elements * sizeof(double));
  if (bytes > SIZE_MAX) return false;
  // Room that is too small is ignored as a whole, never used in part. The header remembers the
  // choice, because the destructor may free heap memory only.
  const bool inRoom = room != nullptr && bytes <= roomBytes;
  void* memory = inRoom ? room : ::operator new(static_cast<std::size_t>(bytes), std::nothrow);
  if (memory == nullptr) return false;

  ::new (memory) Header{count, !inRoom};
  char* object = static_cast<char*>(memory) + headerBytes;
  double* next =
      values != nullptr ? values : reinterpret_cast<double*>(object + count * objectBytes);
  for (unsigned k = 0; k < count; ++k) {
    const unsigned n = rows[k] * cols[k];
    for (unsigned e = 0; e < n; ++e) next[e] = 0.0;
    // the global placement form: the matrices' own operator new takes the pool
    void* place = object + k * objectBytes;
    if ((symmetric >> k & 1u) != 0)
      *slots[k] = ::new (place) MBM_SymmetricDenseMatrix(next, rows[k]);
    else
      *slots[k] = ::new (place) MBM_GeneralDenseMatrix(next, rows[k], cols[k]);
    next += n;
  }
  storage = memory;
  return true;
}

bool MBM_GeneralBlockStorage::holds(const MBM_DenseStandAloneMatrix* block) const {
  if (storage == nullptr || block == nullptr) return false;
  const char* first = static_cast<const char*>(storage) + headerBytes;
  const void* end = first + static_cast<const Header*>(storage)->count * objectBytes;
  // The address alone decides. std::less orders unrelated pointers consistently, which the
  // built-in comparison does not promise.
  const void* at = block;
  return !std::less<const void*>()(at, first) && std::less<const void*>()(at, end);
}

void MBM_GeneralBlockStorage::release(MBM_DenseStandAloneMatrix* block) {
  // A block made here has no allocation of its own, so deleting it would free an address inside
  // the shared storage.
  if (holds(block))
    block->~MBM_DenseStandAloneMatrix();
  else
    delete block;
}
