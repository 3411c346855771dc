/*
 * Keeps a stack of run contexts, linked through outer_, and the per-type states each one holds.
 * Construction makes a context current and destruction restores the one before, so lifetimes must
 * nest.
 */
#include "engine/core/RunContext.h"

#include <cassert>
#include <utility>

namespace Engine {
namespace {

RunContext* g_current = nullptr;

}  // namespace

RunContext::RunContext(RunOptions options)
    : options_(std::move(options)), random_(options_.seed), outer_(g_current), current_(true) {
    g_current = this;
}

// Leaves current_ false, so its destructor does not touch g_current.
RunContext::RunContext(RunOptions options, Detached)
    : options_(std::move(options)), random_(options_.seed) {}

RunContext::~RunContext() {
    assert((!current_ || g_current == this) && "contexts end in the reverse order of their making");
    // This context is still current here, so state destructors can reach it through Get(). Lent
    // objects have no destroy function and are left alone.
    for (auto it = madeOrder_.rbegin(); it != madeOrder_.rend(); ++it) {
        HeldState& held = states_[*it];
        if (held.destroy != nullptr)
            held.destroy(held.object);
        held = {};
    }
    if (current_)
        g_current = outer_;
}

RunContext& RunContext::Get() {
    if (g_current != nullptr)
        return *g_current;
    // Never current by itself: it only answers while no run has been built.
    static RunContext process(RunOptions{}, Detached{});
    return process;
}

void* RunContext::Held(std::size_t slot) const {
    return slot < states_.size() ? states_[slot].object : nullptr;
}

void RunContext::Keep(std::size_t slot, HeldState held) {
    if (slot >= states_.size())
        states_.resize(slot + 1);
    assert(states_[slot].object == nullptr && "a state is made or lent once");
    states_[slot] = held;
    // Recorded after construction, so a state made inside another's constructor comes earlier and
    // outlives it.
    madeOrder_.push_back(slot);
}

}  // namespace Engine
