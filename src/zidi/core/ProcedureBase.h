#pragma once
// The base of the game's procedures; it adds nothing to the framework's, and
// exists so that every procedure of the game shares one type.

#include "framework/procedure/ProcedureBase.h"
#include "framework/procedure/ProcedureComponent.h"

namespace ZIDI {

using ProcedureOwner = Framework::ProcedureManager;

class ProcedureBase : public Framework::ProcedureBase {};

}  // namespace ZIDI
