#include "engine/physics/ShapeGrid.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Engine {
namespace {

// Edge of a cell: a few bodies of a runner wide, so that a runner's box,
// stretched by the moves it is expected to make, covers one to four cells.
constexpr btScalar kCellSize = 8;
// Cell coordinates are kept to 21 bits each, so that three make one key;
// boxes beyond a few million units share the outermost cells.
constexpr int kCellLimit = (1 << 20) - 1;

int CellOf(btScalar coordinate) {
    const btScalar cell = std::floor(coordinate / kCellSize);
    // NaN and the far away clamp to the edge.
    if (!(cell > -kCellLimit))
        return -kCellLimit;
    if (!(cell < kCellLimit))
        return kCellLimit;
    return static_cast<int>(cell);
}

}  // namespace

std::int64_t ShapeGrid::Range::CellCount() const {
    std::int64_t count = 1;
    for (int axis = 0; axis < 3; ++axis)
        count *= static_cast<std::int64_t>(last[axis]) - first[axis] + 1;
    return count;
}

ShapeGrid::Range ShapeGrid::RangeOf(const btDbvtVolume& box) {
    Range range;
    for (int axis = 0; axis < 3; ++axis) {
        range.first[axis] = CellOf(box.Mins()[axis]);
        range.last[axis] = std::max(range.first[axis], CellOf(box.Maxs()[axis]));
    }
    return range;
}

std::uint64_t ShapeGrid::KeyOf(int x, int y, int z) {
    const auto bits = [](int c) { return static_cast<std::uint64_t>(c + kCellLimit) & 0x1fffffu; };
    return bits(x) << 42 | bits(y) << 21 | bits(z);
}

void ShapeGrid::Insert(Member& member, const btDbvtVolume& box) {
    member.box_ = box;
    member.allSlot_ = static_cast<std::uint32_t>(all_.size());
    all_.push_back(&member);
    AddToCells(member, RangeOf(box));
}

void ShapeGrid::Remove(Member& member) {
    RemoveFromCells(member);
    const std::uint32_t slot = member.allSlot_;
    assert(slot < all_.size() && all_[slot] == &member);
    all_[slot] = all_.back();
    all_[slot]->allSlot_ = slot;
    all_.pop_back();
}

void ShapeGrid::Move(Member& member, const btDbvtVolume& box) {
    member.box_ = box;
    const Range range = RangeOf(box);
    if (range.first == member.firstCell_ && range.last == member.lastCell_)
        return;
    RemoveFromCells(member);
    AddToCells(member, range);
}

void ShapeGrid::AddToCells(Member& member, const Range& range) {
    member.firstCell_ = range.first;
    member.lastCell_ = range.last;
    member.cellCount_ = 0;
    member.oversized_ = range.CellCount() > Member::kMaxCells;
    if (member.oversized_) {
        member.oversizedSlot_ = static_cast<std::uint32_t>(oversized_.size());
        oversized_.push_back(&member);
        return;
    }
    for (int x = range.first[0]; x <= range.last[0]; ++x) {
        for (int y = range.first[1]; y <= range.last[1]; ++y) {
            for (int z = range.first[2]; z <= range.last[2]; ++z) {
                Cell& cell = cells_[KeyOf(x, y, z)];
                member.cells_[static_cast<std::size_t>(member.cellCount_++)] = {
                    &cell, static_cast<std::uint32_t>(cell.members.size())};
                cell.members.push_back(&member);
            }
        }
    }
}

void ShapeGrid::RemoveFromCells(Member& member) {
    if (member.oversized_) {
        const std::uint32_t slot = member.oversizedSlot_;
        oversized_[slot] = oversized_.back();
        oversized_[slot]->oversizedSlot_ = slot;
        oversized_.pop_back();
        member.oversized_ = false;
        return;
    }
    int index = 0;
    for (int x = member.firstCell_[0]; x <= member.lastCell_[0]; ++x) {
        for (int y = member.firstCell_[1]; y <= member.lastCell_[1]; ++y) {
            for (int z = member.firstCell_[2]; z <= member.lastCell_[2]; ++z) {
                const Member::CellSlot place = member.cells_[static_cast<std::size_t>(index++)];
                std::vector<Member*>& members = place.cell->members;
                Member* last = members.back();
                members[place.slot] = last;
                members.pop_back();
                if (last != &member) {
                    // The member that took the freed slot learns its new place.
                    for (int i = 0; i < last->cellCount_; ++i) {
                        Member::CellSlot& moved = last->cells_[static_cast<std::size_t>(i)];
                        if (moved.cell == place.cell)
                            moved.slot = place.slot;
                    }
                }
                if (members.empty())
                    cells_.erase(KeyOf(x, y, z));
            }
        }
    }
    member.cellCount_ = 0;
}

std::uint32_t ShapeGrid::NextQueryMark() {
    if (++queryMark_ == 0) {
        // After four billion queries the marks start again from a clean slate.
        for (Member* member : all_)
            member->queryMark_ = 0;
        queryMark_ = 1;
    }
    return queryMark_;
}

}  // namespace Engine
