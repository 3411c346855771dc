#pragma once
// Some of the indices of a vector that grows at its end and loses elements by
// moving its last one into the freed place: one bit each. A walk meets the
// members in increasing order, at a cost of one word per 64 indices and one
// step per member, so a few members of a long vector cost little.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class IndexSet {
public:
    // The vector grew by one; its new last index is a member when `member` is.
    void PushBack(bool member) {
        if (size_ % kBits == 0)
            words_.push_back(0);
        ++size_;
        if (member)
            Insert(size_ - 1);
    }

    // As the vector moves its last element to `index` and drops the last
    // place: `index` takes the last index's membership.
    void MoveLastTo(std::size_t index) {
        const std::size_t last = size_ - 1;
        if (Contains(last))
            Insert(index);
        else
            Erase(index);
        Erase(last);
        --size_;
        if (size_ % kBits == 0)
            words_.pop_back();
    }

    void Insert(std::size_t index) { words_[index / kBits] |= BitOf(index); }
    void Erase(std::size_t index) { words_[index / kBits] &= ~BitOf(index); }
    bool Contains(std::size_t index) const { return (words_[index / kBits] & BitOf(index)) != 0; }

    std::size_t Count() const {
        std::size_t count = 0;
        for (const std::uint64_t word : words_)
            count += static_cast<std::size_t>(std::popcount(word));
        return count;
    }

    // Calls `visit(index)` for each member in increasing order. The visit may
    // erase the member it is given; members it inserts may be missed.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
                visit(w * kBits + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }

private:
    static constexpr std::size_t kBits = 64;
    static std::uint64_t BitOf(std::size_t index) { return std::uint64_t{1} << (index % kBits); }

    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

}  // namespace Engine
