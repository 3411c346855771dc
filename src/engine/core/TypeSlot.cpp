#include "engine/core/TypeSlot.h"

#include <unordered_map>

namespace Engine {

// A fact about the program, not about a run: a type keeps its slot across
// every run of the process, so the table stays process-wide.
std::size_t TypeSlotOf(std::type_index type) {
    static std::unordered_map<std::type_index, std::size_t> slots;
    const auto [it, added] = slots.try_emplace(type, slots.size());
    return it->second;
}

}  // namespace Engine
