#pragma once
// A uniform grid of boxes for shapes that move: each box is listed in the
// cells it covers, so that moving a box costs the same however many others
// there are, and a query looks only at the cells its own box covers. A box
// too large for a few cells is kept on a list every query looks through.
//
// A crowd bunched up on one spot makes a bounding-volume tree deep and every
// re-insertion walk all the way down; here it makes a few full cells, and a
// box that moves within its cells is not touched at all.
//
// Internal to the physics files: it brings the collision library with it.

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Engine {

class ShapeGrid {
    struct Cell;

public:
    // What the grid keeps of a box; the owner of the box derives from it.
    class Member {
    public:
        const btDbvtVolume& Box() const { return box_; }

    private:
        friend class ShapeGrid;
        struct CellSlot {
            Cell* cell = nullptr;
            std::uint32_t slot = 0;  // in the cell's members
        };
        static constexpr int kMaxCells = 8;

        btDbvtVolume box_{};
        std::array<int, 3> firstCell_{};
        std::array<int, 3> lastCell_{};
        std::array<CellSlot, kMaxCells> cells_{};
        int cellCount_ = 0;
        bool oversized_ = false;
        std::uint32_t oversizedSlot_ = 0;  // in ShapeGrid::oversized_ when oversized
        std::uint32_t allSlot_ = 0;        // in ShapeGrid::all_
        std::uint32_t queryMark_ = 0;
    };

    ShapeGrid() = default;
    ShapeGrid(const ShapeGrid&) = delete;
    ShapeGrid& operator=(const ShapeGrid&) = delete;

    void Insert(Member& member, const btDbvtVolume& box);
    void Remove(Member& member);
    // Gives the member a new box, moving it between cells when it covers others.
    void Move(Member& member, const btDbvtVolume& box);

    // Calls `visit(member)` once for each member whose box overlaps `box`.
    template <class Visit>
    void ForEachOverlapping(const btDbvtVolume& box, Visit&& visit);

    // Every member, in no particular order.
    const std::vector<Member*>& Members() const { return all_; }
    bool Empty() const { return all_.empty(); }

private:
    struct Cell {
        std::vector<Member*> members;
    };
    struct Range {
        std::array<int, 3> first{};
        std::array<int, 3> last{};
        std::int64_t CellCount() const;
    };

    static Range RangeOf(const btDbvtVolume& box);
    static std::uint64_t KeyOf(int x, int y, int z);
    void AddToCells(Member& member, const Range& range);
    void RemoveFromCells(Member& member);
    std::uint32_t NextQueryMark();

    std::unordered_map<std::uint64_t, Cell> cells_;
    std::vector<Member*> oversized_;
    std::vector<Member*> all_;
    std::uint32_t queryMark_ = 0;
};

template <class Visit>
void ShapeGrid::ForEachOverlapping(const btDbvtVolume& box, Visit&& visit) {
    if (all_.empty())
        return;
    const Range range = RangeOf(box);
    // A query wider than the crowd is cheaper over the members themselves.
    if (range.CellCount() > static_cast<std::int64_t>(all_.size())) {
        for (Member* member : all_) {
            if (Intersect(member->box_, box))
                visit(*member);
        }
        return;
    }
    const std::uint32_t mark = NextQueryMark();
    for (int x = range.first[0]; x <= range.last[0]; ++x) {
        for (int y = range.first[1]; y <= range.last[1]; ++y) {
            for (int z = range.first[2]; z <= range.last[2]; ++z) {
                const auto found = cells_.find(KeyOf(x, y, z));
                if (found == cells_.end())
                    continue;
                for (Member* member : found->second.members) {
                    if (member->queryMark_ == mark)
                        continue;
                    member->queryMark_ = mark;
                    if (Intersect(member->box_, box))
                        visit(*member);
                }
            }
        }
    }
    for (Member* member : oversized_) {
        if (Intersect(member->box_, box))
            visit(*member);
    }
}

}  // namespace Engine
