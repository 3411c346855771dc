#include "zidi/npc/AIUtility.h"

#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace ZIDI {

float AIUtility::GetDistance(const Engine::Transform& fromEntity,
                             const Engine::Transform& toEntity) {
    return (toEntity.Position() - fromEntity.Position()).Magnitude();
}

bool AIUtility::IsInCameraView(const Engine::Camera& camera, Engine::Vec3 worldPoint) {
    const Engine::Vec3 screen = camera.WorldToScreenPoint(worldPoint);
    if (!(screen.z > camera.NearClipPlane()))
        return false;
    const Engine::Rect view = camera.PixelRect();
    return screen.x >= view.x && screen.x <= view.x + view.width && screen.y >= view.y &&
           screen.y <= view.y + view.height;
}

void AIUtility::ClearFollowPos() {
    curLine = 1;
    m_posDir.clear();
    DiePos = {};
    givenBack = 0;
    ObjList.clear();
}

void AIUtility::AddDeadEnqueue(Engine::Vec3 slot) {
    DiePos.push({slot.SqrMagnitude(), givenBack++, slot});
}

Engine::Vec3 AIUtility::GetPos(int& line) {
    if (!DiePos.empty()) {
        // The given-back slot nearest the anchor; the first one on ties.
        const Engine::Vec3 slot = DiePos.top().slot;
        DiePos.pop();
        line = curLine;
        return slot;
    }

    std::vector<Engine::Vec3>& cur = m_posDir[curLine];
    const int capacity = std::clamp(curLine * 2, rowNumMin, rowNumMax);
    const auto count = [](const std::vector<Engine::Vec3>& list) {
        return static_cast<int>(list.size());
    };

    // A row left short (the previous one not yet full while this one has
    // already taken its first slots) is topped up first.
    std::vector<Engine::Vec3>* target = &cur;
    int targetLine = curLine;
    if (curLine >= 2) {
        std::vector<Engine::Vec3>& prev = m_posDir[curLine - 1];
        if (count(prev) != capacity && count(cur) >= 2 * curLine - 2 && count(cur) < capacity) {
            curLine -= 1;
            target = &prev;
            targetLine = curLine;
        }
    }

    Engine::Vec3 slot;
    AddPos(*target, slot, targetLine);
    if (count(cur) >= capacity)
        curLine += 1;

    line = static_cast<int>(std::floor(std::fabs(slot.z) / offSet.y));
    return slot;
}

void AIUtility::AddPos(std::vector<Engine::Vec3>& list, Engine::Vec3& curPos, int line) {
    curPos = Engine::Vec3(TDesignX(list), 0, -offSet.y * static_cast<float>(line));
    list.push_back(curPos);
}

float AIUtility::TDesignX(const std::vector<Engine::Vec3>& list) {
    if (list.empty())
        return lineOffX * static_cast<float>(curLine - 1) - 0.5f * offSet.x;
    const int k = static_cast<int>(list.size());
    const float side = k % 2 == 1 ? 1.f : -1.f;
    return list.front().x + side * offSet.x * static_cast<float>((k + 1) / 2);
}

Engine::Transform* AIUtility::GetMaxZAnt() {
    // Transforms destroyed since they were registered cannot be ranked.
    std::erase_if(ObjList, [](const Engine::Ref<Engine::Transform>& t) { return t.IsNone(); });
    if (ObjList.empty())
        return nullptr;
    std::stable_sort(ObjList.begin(), ObjList.end(), [](const auto& a, const auto& b) {
        return a->Position().z > b->Position().z;
    });
    return ObjList.front().Get();
}

void AIUtility::AddAntSortMaxZ(Engine::Transform& obj) {
    ObjList.emplace_back(&obj);
}

void AIUtility::RemoveAnt(const Engine::Transform& obj) {
    const auto it =
        std::find_if(ObjList.begin(), ObjList.end(),
                     [&](const Engine::Ref<Engine::Transform>& t) { return t.Get() == &obj; });
    if (it != ObjList.end())
        ObjList.erase(it);
}

}  // namespace ZIDI
