#pragma once
// What one run of the application owns: its services, its random draws, its
// folders and each module's run state. main() builds one per run (a restart
// of the framework builds the next); a test builds its own. The innermost
// context alive is the current one: the single process-wide access point,
// so that code deep in a frame need not be handed the context.

#include "engine/core/Random.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/core/TypeSlot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct RunOptions {
    std::uint64_t seed = 0x2545F4914F6CDD1Dull;
    // Authored assets, read only.
    std::string contentRoot = ".";
    // Settings, analytics, logs.
    std::string dataFolder = ".";
};

class RunContext {
public:
    // Becomes the current context until it is destroyed; contexts nest.
    explicit RunContext(RunOptions options = {});
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // The innermost context alive; outside any, the process's own (tools,
    // fuzzers and tests that need no run of their own use that one).
    static RunContext& Get();

    ServiceRegistry& Services() { return services_; }
    // The engine's own generator (the one engine-side shuffles draw from).
    Random& EngineRandom() { return random_; }
    // What the run was built from; the folders may be set again later.
    RunOptions& Options() { return options_; }

    // A module's state of type T for this run, made on first use; states go
    // with the context, the latest made first.
    template <class T>
    T& GetOrCreate() {
        const std::size_t slot = TypeSlot<T>();
        if (void* held = Held(slot))
            return *static_cast<T*>(held);
        auto owned = std::make_unique<T>();
        T& made = *owned;
        Keep(slot,
             {owned.release(), [](void* p) { std::default_delete<T>{}(static_cast<T*>(p)); }});
        return made;
    }
    // Lets GetOrCreate<T> answer an object that lives beyond this context
    // (a run's statistics span the restarts); it is not destroyed with it.
    template <class T>
    void Lend(T& object) {
        Keep(TypeSlot<T>(), {&object, nullptr});
    }

private:
    struct Detached {};
    RunContext(RunOptions options, Detached);

    struct HeldState {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    void* Held(std::size_t slot) const;
    void Keep(std::size_t slot, HeldState held);

    RunOptions options_;
    Random random_;
    ServiceRegistry services_;
    std::vector<HeldState> states_;
    std::vector<std::size_t> madeOrder_;
    RunContext* outer_ = nullptr;
    bool current_ = false;
};

}  // namespace Engine
