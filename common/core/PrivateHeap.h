// A private heap: objects allocated zero-filled, freed one by one or all at once when
// the heap goes. Row records that a window or the program keeps live in one, so that
// closing the owner frees them together. Not thread-safe: a heap belongs to one thread
// at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

class PrivateHeap {
 public:
  PrivateHeap() = default;
  PrivateHeap(const PrivateHeap&) = delete;
  PrivateHeap& operator=(const PrivateHeap&) = delete;

  // A new value-initialised T (all members zero) owned by the heap.
  template <class T>
  T* New() {
    auto block = std::make_unique<TypedBlock<T>>();
    T* object = &block->value;
    blocks_.emplace(object, std::move(block));
    return object;
  }

  // Frees one object of this heap; anything else is ignored.
  void Free(const void* object) { blocks_.erase(object); }
  // Frees every object.
  void Clear() { blocks_.clear(); }
  size_t BlockCount() const { return blocks_.size(); }

 private:
  struct Block {
    virtual ~Block() = default;
  };
  template <class T>
  struct TypedBlock final : Block {
    T value{};
  };
  std::unordered_map<const void*, std::unique_ptr<Block>> blocks_;
};
