#pragma once
// Events of the event bus. Each event class carries a static EventId, a hash
// of its full type name, and puts its details inside the event object.

#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine {
class Object;
}

namespace Framework {

// A stable 32-bit hash of a type name (FNV-1a), so event ids are the same in
// every run and every build.
constexpr int EventIdOf(std::string_view typeName) {
    std::uint32_t hash = 2166136261u;
    for (const char c : typeName) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

class GameEventArgs {
public:
    virtual ~GameEventArgs() = default;
    virtual int Id() const = 0;
    // Resets the event for reuse from a pool.
    virtual void Clear() {}
};

// Declares the static EventId and Id() of an event class.
#define FRAMEWORK_EVENT(FullTypeName)                                    \
public:                                                                  \
    static constexpr int EventId = ::Framework::EventIdOf(FullTypeName); \
    int Id() const override {                                            \
        return EventId;                                                  \
    }

using GameEventPtr = std::shared_ptr<const GameEventArgs>;

// The sender of an event: the object that fired it, or none.
using EventSender = const void*;

}  // namespace Framework
