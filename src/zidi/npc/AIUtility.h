#pragma once
// Distances between scene transforms, follower formation slots behind the
// player (rows that fill alternately right and left, reusing given-back
// slots first), and a list of transforms ranked by depth.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Transform.h"

namespace Engine {
class Camera;
}

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace ZIDI {

class AIUtility {
public:
    AIUtility() = delete;

    static float GetDistance(const Engine::Transform& fromEntity,
                             const Engine::Transform& toEntity);

    // Whether a player looking at the screen sees `worldPoint`: in front of
    // the camera (past its near plane) and projected inside its viewport.
    static bool IsInCameraView(const Engine::Camera& camera, Engine::Vec3 worldPoint);

    // Forgets every slot handed out or given back and every ranked transform;
    // called when a level game starts.
    static void ClearFollowPos();
    static void AddDeadEnqueue(Engine::Vec3 slot);
    // The next formation slot, relative to the anchor (x sideways, z behind),
    // and its row in `line`.
    static Engine::Vec3 GetPos(int& line);

    // The registered transform furthest along z, or none when there is none.
    static Engine::Transform* GetMaxZAnt();
    static void AddAntSortMaxZ(Engine::Transform& obj);
    static void RemoveAnt(const Engine::Transform& obj);

private:
    // A formation row: how many slots it has handed out, and where the first
    // one stands across (the rest alternate right and left of it).
    struct FormationRow {
        int taken = 0;
        float firstX = 0;
    };
    // The row `line` (from 1), and those before it, made when first asked for.
    static FormationRow& RowAt(int line);
    static void AddPos(FormationRow& row, Engine::Vec3& curPos, int line);
    static float TDesignX(const FormationRow& row);

    // Row n at index n - 1: a slot's row is found without a search.
    static inline std::vector<FormationRow> m_rows;
    static inline int curLine = 1;
    static inline const Engine::Vec2 offSet{0.8f, 1.5f};
    // A given-back slot, ranked by its distance from the anchor and then by
    // when it was given back.
    struct GivenBackSlot {
        float sqrDistance = 0;
        std::uint64_t order = 0;
        Engine::Vec3 slot;
        friend bool operator>(const GivenBackSlot& a, const GivenBackSlot& b) {
            return a.sqrDistance != b.sqrDistance ? a.sqrDistance > b.sqrDistance
                                                  : a.order > b.order;
        }
    };
    // Nearest first: a crowd giving back hundreds of slots takes each again
    // without a search.
    static inline std::priority_queue<GivenBackSlot, std::vector<GivenBackSlot>,
                                      std::greater<GivenBackSlot>>
        DiePos;
    static inline std::uint64_t givenBack = 0;
    static inline const float lineOffX = 0.3f;
    static inline const int rowNumMin = 2;
    static inline const int rowNumMax = 10;
    static inline std::vector<Engine::Ref<Engine::Transform>> ObjList;
};

}  // namespace ZIDI
