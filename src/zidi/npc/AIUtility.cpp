/*
 * Measures distance and screen visibility between scene objects, hands out follower slots and
 * ranks transforms by z. GetPos serves given-back slots while there are some, and otherwise grows
 * rows through RowAt and AddPos, with TDesignX spacing the slots across. Rows, given-back slots
 * and the ranked list are static and shared by every caller, so ClearFollowPos has to run before a
 * fresh formation.
 */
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
    // Depth is tested before the rectangle because a point behind the camera can still project
    // inside it. Written as a negation, the test also turns away a NaN depth.
    if (!(screen.z > camera.NearClipPlane()))
        return false;
    const Engine::Rect view = camera.PixelRect();
    return screen.x >= view.x && screen.x <= view.x + view.width && screen.y >= view.y &&
           screen.y <= view.y + view.height;
}

void AIUtility::ClearFollowPos() {
    curLine = 1;
    m_rows.clear();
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

    // Every row up to this one is made here, so the one before exists too
    // and neither moves while they are held.
    FormationRow& cur = RowAt(curLine);
    const int capacity = std::clamp(curLine * 2, rowNumMin, rowNumMax);

    // A row left short (the previous one not yet full while this one has
    // already taken its first slots) is topped up first.
    FormationRow* target = &cur;
    int targetLine = curLine;
    if (curLine >= 2) {
        FormationRow& prev = m_rows[static_cast<std::size_t>(curLine - 2)];
        // Row 1 closes at 2 slots and row 2 takes 2; then, with capacity 4, curLine steps back and
        // row 1 takes its third. The next call adds row 1's fourth, finds it past its own capacity
        // of 2 and moves curLine to 2 again. From row 6 on this cannot hold, since 2 * 6 - 2
        // already equals the cap of 10.
        if (prev.taken != capacity && cur.taken >= 2 * curLine - 2 && cur.taken < capacity) {
            curLine -= 1;
            target = &prev;
            targetLine = curLine;
        }
    }

    Engine::Vec3 slot;
    AddPos(*target, slot, targetLine);
    if (cur.taken >= capacity)
        curLine += 1;

    line = static_cast<int>(std::floor(std::fabs(slot.z) / offSet.y));
    return slot;
}

AIUtility::FormationRow& AIUtility::RowAt(int line) {
    const auto index = static_cast<std::size_t>(line - 1);
    if (m_rows.size() <= index)
        m_rows.resize(index + 1);
    return m_rows[index];
}

void AIUtility::AddPos(FormationRow& row, Engine::Vec3& curPos, int line) {
    // Read before taken goes up, since TDesignX places a slot by the number already handed out.
    const float x = TDesignX(row);
    if (row.taken == 0)
        row.firstX = x;
    ++row.taken;
    curPos = Engine::Vec3(x, 0, -offSet.y * static_cast<float>(line));
}

float AIUtility::TDesignX(const FormationRow& row) {
    if (row.taken == 0)
        return lineOffX * static_cast<float>(curLine - 1) - 0.5f * offSet.x;
    const float side = row.taken % 2 == 1 ? 1.f : -1.f;
    const int pairsOut = (row.taken + 1) / 2;
    // Row 1 starts at -0.4 and goes on to 0.4, -1.2 and 1.2.
    return row.firstX + side * offSet.x * static_cast<float>(pairsOut);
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
    // One entry goes per call, so a transform added twice has to be removed twice.
    if (it != ObjList.end())
        ObjList.erase(it);
}

}  // namespace ZIDI
