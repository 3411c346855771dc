#pragma once
// The framework's base service: the frame rate the application aims for, the
// editor-resource-mode flag (content read straight from the content folder
// instead of a pack) and the name of the JSON helper the game routes JSON
// through. It also serves as a host for framework-wide timed sequences.

#include "framework/core/FrameworkComponent.h"

#include <string>

namespace Framework {

class BaseComponent final : public FrameworkComponent {
public:
    void ReadFields(const Engine::DocumentNode& fields) override;

    bool EditorResourceMode() const { return editorResourceMode_; }
    void SetEditorResourceMode(bool editor) { editorResourceMode_ = editor; }
    int FrameRate() const { return frameRate_; }
    void SetFrameRate(int frameRate) { frameRate_ = frameRate < 1 ? 1 : frameRate; }
    float GameSpeed() const { return gameSpeed_; }
    void SetGameSpeed(float speed);
    const std::string& JsonHelperTypeName() const { return jsonHelperTypeName_; }
    void SetJsonHelperTypeName(std::string name) { jsonHelperTypeName_ = std::move(name); }

private:
    bool editorResourceMode_ = true;
    int frameRate_ = 60;
    float gameSpeed_ = 1;
    std::string jsonHelperTypeName_;
};

}  // namespace Framework
