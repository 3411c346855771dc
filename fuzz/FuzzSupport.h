#pragma once
// What the fuzz targets share: quiet logs, one world for the components the
// parsers belong to, and a way to stop on a broken promise that the sanitizers
// cannot see (a round trip that changes its data).

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace Fuzz {

inline void QuietLogs() {
    Engine::Log::SetConsoleEnabled(false);
    // Broken input is reported through warnings: formatting and writing a
    // few of them a run would only slow the fuzzer down; errors still show.
    Engine::Log::SetLevel(Engine::LogLevel::Error);
}

// A static that is made on first use and never destroyed.
template <class T>
class NoDestructor {
public:
    template <class... Args>
    explicit NoDestructor(Args&&... args) : value_(std::forward<Args>(args)...) {}
    ~NoDestructor() {}
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;
    T& Get() { return value_; }

private:
    union {
        T value_;
    };
};

// The world, with a start-up scene of its own: the fuzzed scenes load beside
// it and never become the active scene that new objects go to. It is never
// torn down: at exit the engine's own statics (the object store, the
// registries) may already be gone, and the process ends anyway.
inline Engine::World& TheWorld() {
    static NoDestructor<Engine::World> world;
    static const bool hasStartUpScene = [] {
        world.Get().Scenes().CreateScene("Launcher");
        return true;
    }();
    (void)hasStartUpScene;
    return world.Get();
}

// One component of type T on its own object, made on first use.
template <class T>
T& Service(std::string name) {
    TheWorld();
    static T& component = Engine::GameObject::Create(std::move(name)).template AddComponent<T>();
    return component;
}

// A finding that is not a crash: libFuzzer keeps the input that aborts.
[[noreturn]] inline void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace Fuzz
