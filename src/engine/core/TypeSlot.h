#pragma once
// Small dense numbers for C++ types, so that per-type tables are plain arrays
// indexed in O(1) instead of maps walked by name or by cast.

#include <cstddef>
#include <typeindex>
#include <typeinfo>

namespace Engine {

// The slot of a type, the same for the whole process; slots count up from 0
// in the order types are first asked about.
std::size_t TypeSlotOf(std::type_index type);

template <class T>
std::size_t TypeSlot() {
    static const std::size_t slot = TypeSlotOf(std::type_index(typeid(T)));
    return slot;
}

}  // namespace Engine
