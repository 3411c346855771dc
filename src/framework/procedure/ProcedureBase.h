#pragma once
// A procedure: one state of the application's top-level state machine. The
// procedure manager calls the hooks; a procedure moves on by asking its owner
// to change to another procedure type.

#include <string>

namespace Framework {

class ProcedureManager;

class ProcedureBase {
public:
    virtual ~ProcedureBase() = default;

    virtual void OnInit(ProcedureManager& /*owner*/) {}
    virtual void OnEnter(ProcedureManager& /*owner*/) {}
    virtual void OnUpdate(ProcedureManager& /*owner*/, float /*elapseSeconds*/,
                          float /*realElapseSeconds*/) {}
    virtual void OnLeave(ProcedureManager& /*owner*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(ProcedureManager& /*owner*/) {}

    // The registered type name ("ZIDI.ProcedureMain"), for log lines.
    const std::string& ProcedureName() const { return procedureName_; }
    void SetProcedureName(std::string name) { procedureName_ = std::move(name); }

private:
    std::string procedureName_;
};

}  // namespace Framework
