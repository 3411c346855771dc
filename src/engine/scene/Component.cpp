/*
 * Takes a dying component out of the index that holds it, and grows the open-addressed tables that
 * keep the type-match answers.
 */
#include "engine/scene/Component.h"

#include "engine/scene/ComponentIndex.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

Component::~Component() {
    if (index_ != nullptr)
        index_->Remove(*this);
}

const std::string& Component::Name() const {
    return gameObject_->Name();
}

void Component::ReadFields(const DocumentNode& /*fields*/) {}

std::string_view Component::TypeName() const {
    return ComponentTypeRegistry::NameOf(*this);
}

namespace detail {

void TypeAnswers::Add(const std::type_info* type, bool matches) {
    if (Find(type) >= 0)
        return;
    // Growing first keeps half the slots or more empty, which is what ends the probe loops here
    // and in Find. With 16 slots, the ninth type doubles the table to 32.
    if ((count_ + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = SlotOf(type) & mask;
    while (slots_[i].type != nullptr)
        i = (i + 1) & mask;
    slots_[i] = {type, matches};
    ++count_;
}

void TypeAnswers::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    // Add counts every entry again as it rehashes.
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.type != nullptr)
            Add(slot.type, slot.matches);
    }
}

}  // namespace detail

}  // namespace Engine
