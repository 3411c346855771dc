#pragma once
// A procedure: one state of the application's top-level state machine. The
// procedure manager calls the hooks; a procedure moves on by asking its owner
// to change to another procedure type.

#include <string>
#include <typeindex>

namespace Framework {

class ProcedureManager;

class ProcedureBase {
public:
    virtual ~ProcedureBase() = default;

    virtual void OnInit(ProcedureManager& /*owner*/) {}
    virtual void OnEnter(ProcedureManager& /*owner*/) {}
    virtual void OnUpdate(ProcedureManager& /*owner*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
    virtual void OnLeave(ProcedureManager& /*owner*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(ProcedureManager& /*owner*/) {}
};

}  // namespace Framework
