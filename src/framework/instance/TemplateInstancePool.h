#pragma once
// Instances of `.template` documents for the UI-form and entity managers: the
// parsed templates by asset name, and the instances put away after use so
// that the next show of the same asset reuses one instead of building it
// again. Kept instances are inactive; they are destroyed when the pool is
// over capacity (oldest first) or when they have been kept longer than the
// expire time (checked every auto-release interval).

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {
class Document;
class GameObject;
class Transform;
}  // namespace Engine

namespace Framework {

class TemplateInstancePool {
public:
    TemplateInstancePool();
    ~TemplateInstancePool();
    TemplateInstancePool(const TemplateInstancePool&) = delete;
    TemplateInstancePool& operator=(const TemplateInstancePool&) = delete;

    // Parses the template (or takes the copy parsed before) and builds one
    // instance of it under `parent`. None, with the reason in `error`, when the
    // text is not a template document with exactly one root object.
    Engine::GameObject* Instantiate(const std::string& assetName, std::string_view text,
                                    Engine::Transform& parent, std::string& error);

    // A kept instance of the asset, taken out of the pool (still inactive), or
    // none.
    Engine::GameObject* Spawn(const std::string& assetName);
    // Deactivates the instance and keeps it for reuse, or destroys it when the
    // pool holds no room.
    void Unspawn(const std::string& assetName, Engine::GameObject& instance);
    // Runs the auto-release check when its interval has passed.
    void Update(double now);
    void ReleaseExpired(double now);
    void ReleaseAll();

    std::size_t Count() const;
    std::size_t Count(const std::string& assetName) const;

    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity);
    float ExpireTime() const { return expireTime_; }
    void SetExpireTime(float seconds) { expireTime_ = seconds; }
    float AutoReleaseInterval() const { return autoReleaseInterval_; }
    void SetAutoReleaseInterval(float seconds) { autoReleaseInterval_ = seconds; }

private:
    struct Kept {
        std::string assetName;
        Engine::Ref<Engine::GameObject> instance;
        double keptAt;
    };
    const Engine::Document* ParsedTemplate(const std::string& assetName, std::string_view text,
                                           std::string& error);
    void DropGone();

    std::unordered_map<std::string, std::unique_ptr<Engine::Document>> templates_;
    std::vector<Kept> kept_;  // oldest first
    int capacity_ = 16;
    float expireTime_ = 60.f;
    float autoReleaseInterval_ = 60.f;
    double lastRelease_ = 0;
};

// The game time now, for pool bookkeeping (0 without a world).
double PoolClockNow();

// The object a manager builds its instances under: `path` below `owner` or a
// scene object of that name; else (with a warning naming `what` when a path
// was given) the child `defaultName` of `owner`, made when missing.
Engine::Transform& FindOrMakeInstanceRoot(Engine::Transform& owner, const std::string& path,
                                          std::string_view defaultName, std::string_view what);

}  // namespace Framework
