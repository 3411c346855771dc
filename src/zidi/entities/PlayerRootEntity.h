#pragma once
// The player's entity logic. The level game tracks the shown player by this
// type; the player's movement, steering, bodies and contacts are not built
// yet, so a shown player is only placed at its start pose.

#include "zidi/entities/Entity.h"

namespace ZIDI {

class PlayerRootEntity final : public Entity {};

}  // namespace ZIDI
