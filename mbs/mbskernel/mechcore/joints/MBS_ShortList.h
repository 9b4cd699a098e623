#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>

/// A list of at most N values held in the object itself, with the part of std::vector's
/// interface that the constraints' piece lists are used through. A constraint has one or two
/// bodies and so a few pieces of each kind: the lists need no allocation of their own. More
/// than N values is a programming error: push_back throws std::length_error.
template <class T, std::size_t N>
class MBS_ShortList {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  MBS_ShortList() = default;
  MBS_ShortList(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
  MBS_ShortList& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }

  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void push_back(const T& value) {
    if (count == N) throw std::length_error("MBS_ShortList: more values than its capacity");
    items[count++] = value;
  }
  void pop_back() {
    if (count > 0) --count;
  }
  void clear() { count = 0; }

  size_type size() const { return count; }
  bool empty() const { return count == 0; }
  T* data() { return items; }
  const T* data() const { return items; }
  iterator begin() { return items; }
  iterator end() { return items + count; }
  const_iterator begin() const { return items; }
  const_iterator end() const { return items + count; }
  T& operator[](size_type i) { return items[i]; }
  const T& operator[](size_type i) const { return items[i]; }
  T& back() { return items[count - 1]; }
  const T& back() const { return items[count - 1]; }

  friend bool operator==(const MBS_ShortList& a, const MBS_ShortList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator!=(const MBS_ShortList& a, const MBS_ShortList& b) { return !(a == b); }

 private:
  T items[N]{};
  unsigned count = 0;
};
