// N-dimensional array indexed as the model writes it: each dimension has its own lower bound
// (ages from the first age, fleets from 0, years from 1), contiguous storage, last index fastest.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fatal.hpp"

namespace hake {

// Maps inclusive index ranges chosen by the caller onto one flat vector. Creating an array fixes
// its bounds and strides, and element access then subtracts each lower bound and sums the
// distances times the strides. Elements may be used only after creation, and creating again
// discards the old contents.
struct Extent {
  int lo = 1;
  int hi = 0;
  // An upper bound below the lower one means an empty dimension, not an error: 0..3 has 4 entries,
  // the default 1..0 has none.
  int size() const { return hi >= lo ? hi - lo + 1 : 0; }
};

template <class T, std::size_t N>
class OffsetArray {
 public:
  OffsetArray() = default;
  template <class... E>
  explicit OffsetArray(Extent first, E... rest) {
    static_assert(sizeof...(E) + 1 == N, "one extent per dimension");
    create({first, rest...});
  }

  // Creates the storage with every element value-initialised (zero for numbers).
  void create(const std::array<Extent, N>& ext) {
    std::size_t total = 1;
    for (std::size_t d = 0; d < N; ++d) {
      ext_[d] = ext[d];
      const std::size_t s = static_cast<std::size_t>(ext[d].size());
      // Dividing the limit keeps the test itself from wrapping; the zero check guards that
      // division.
      if (s != 0 && total > static_cast<std::size_t>(-1) / sizeof(T) / s)
        throw Fatal({"ERROR: array too large for memory"});
      total *= s;
    }
    std::size_t stride = 1;
    // Sizes 2, 3, 4 give strides 12, 4, 1. The decrement inside the condition lets the unsigned
    // counter reach 0 and stop.
    for (std::size_t d = N; d-- > 0;) {
      stride_[d] = stride;
      stride *= static_cast<std::size_t>(ext_[d].size());
    }
    try {
      data_.assign(total, T{});
    } catch (const std::bad_alloc&) {
      throw Fatal({"ERROR: not enough memory for an array of " + std::to_string(total) +
                   " elements"});
    }
    exists_ = true;
  }

  template <class... E>
  void create(Extent first, E... rest) {
    static_assert(sizeof...(E) + 1 == N, "one extent per dimension");
    create(std::array<Extent, N>{first, rest...});
  }

  void release() {
    // Swapping with an empty vector gives up the storage, which clear() would not. Bounds stay
    // readable.
    std::vector<T>().swap(data_);
    exists_ = false;
  }

  // Stays true for a created array with zero elements, so it differs from a size test.
  bool exists() const { return exists_; }
  int lo(std::size_t d) const { return ext_[d].lo; }
  int hi(std::size_t d) const { return ext_[d].hi; }
  std::size_t size() const { return data_.size(); }
  void fill(const T& v) { std::fill(data_.begin(), data_.end(), v); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

  template <class... I>
  T& operator()(I... idx) {
    return data_[offset(idx...)];
  }
  template <class... I>
  const T& operator()(I... idx) const {
    return data_[offset(idx...)];
  }

 private:
  template <class... I>
  std::size_t offset(I... idx) const {
    static_assert(sizeof...(I) == N, "wrong number of indices");
    const int ix[N] = {static_cast<int>(idx)...};
    std::size_t off = 0;
    for (std::size_t d = 0; d < N; ++d) {
#if !defined(NDEBUG) || defined(HAKE_BOUNDS_CHECK)
      // Each index is tested in its own dimension, since an excess in one could still land on
      // another valid element.
      if (!exists_ || ix[d] < ext_[d].lo || ix[d] > ext_[d].hi)
        throw std::out_of_range("index " + std::to_string(ix[d]) + " outside " +
                                std::to_string(ext_[d].lo) + ".." + std::to_string(ext_[d].hi) +
                                " in dimension " + std::to_string(d + 1));
#endif
      // With bounds 0..1 and 1..3, index (1, 2) gives 1*3 + 1*1 = 4.
      off += static_cast<std::size_t>(ix[d] - ext_[d].lo) * stride_[d];
    }
    return off;
  }

  std::array<Extent, N> ext_{};
  std::array<std::size_t, N> stride_{};
  std::vector<T> data_;
  bool exists_ = false;
};

}  // namespace hake
