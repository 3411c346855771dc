#include "zidi/GameRegistration.h"

namespace ZIDI {

void RegisterGameComponents() {}

}  // namespace ZIDI
