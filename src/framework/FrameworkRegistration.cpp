/*
 * Gathers the registration functions of the separate framework areas behind one call; an area left
 * out here is not registered by it.
 */
#include "framework/FrameworkRegistration.h"

#include "framework/base/Register.h"
#include "framework/config/Register.h"
#include "framework/data_table/Register.h"
#include "framework/sound/Register.h"
#include "framework/ui/Register.h"

namespace Framework {

void RegisterFrameworkComponents() {
    RegisterCoreFrameworkComponents();
    RegisterDataComponents();
    RegisterConfigComponents();
    RegisterServiceComponents();
    RegisterUIFrameworkComponents();
}

}  // namespace Framework
