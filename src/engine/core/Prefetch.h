#pragma once
// Hints to the processor to bring memory into the cache without waiting for
// it. A crowd's objects lie apart on the heap, and a walk over them that
// touches each in turn waits on memory once per object; asking for the next
// ones ahead lets those waits overlap. Nothing is read: any address will do,
// none included.

#include <cstddef>

namespace Engine {

inline constexpr std::size_t kCacheLine = 64;

inline void Prefetch(const void* address) {
    __builtin_prefetch(address);
}

// Every cache line of the `bytes` bytes from `first`.
inline void PrefetchRange(const void* first, std::size_t bytes) {
    const auto* begin = static_cast<const char*>(first);
    for (std::size_t at = 0; at < bytes; at += kCacheLine)
        Prefetch(begin + at);
    if (bytes > 0)
        Prefetch(begin + bytes - 1);
}

// Every cache line of an object of exactly the type T.
template <class T>
void PrefetchObject(const T& object) {
    PrefetchRange(&object, sizeof(T));
}

}  // namespace Engine
