#include "zidi/npc/fsm/ZDFSM.h"

#include "engine/core/Log.h"

namespace ZIDI::Fsm::Detail {

// Written to the engine console with the console's colour tags.
void WarnStateAlreadyExist(std::string_view keyName) {
    Engine::Log::Warning("State <color=#F8F868>" + std::string(keyName) +
                         "</color> is already exist!!");
}

void WarnStateNotExist(std::string_view keyName) {
    Engine::Log::Warning("State <color=#F8F868>" + std::string(keyName) + "</color> Not Exist!!");
}

}  // namespace ZIDI::Fsm::Detail
