#pragma once
// The rows of a data table in read order. Rows are built in place in blocks
// whose capacity is fixed when the block is made, so a row never moves: the
// pointers a table hands out stay valid while it grows. A read that knows its
// row count reserves one block for all of them; otherwise blocks double.

#include <cstddef>
#include <iterator>
#include <vector>

namespace Framework {

template <class T>
class DataRowStore {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return (*blocks_)[block_][row_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++row_;
            SkipFinishedBlocks();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const {
            return block_ == other.block_ && row_ == other.row_;
        }

    private:
        friend class DataRowStore;
        const_iterator(const std::vector<std::vector<T>>* blocks, std::size_t block)
            : blocks_(blocks), block_(block) {
            SkipFinishedBlocks();
        }
        void SkipFinishedBlocks() {
            while (block_ < blocks_->size() && row_ == (*blocks_)[block_].size()) {
                ++block_;
                row_ = 0;
            }
        }

        const std::vector<std::vector<T>>* blocks_ = nullptr;
        std::size_t block_ = 0;
        std::size_t row_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The row at read position `position` (< size()).
    const T& operator[](std::size_t position) const {
        // The last block holds most rows, so the search starts there.
        std::size_t block = blocks_.size() - 1;
        while (position < blockStarts_[block])
            --block;
        return blocks_[block][position - blockStarts_[block]];
    }

    const_iterator begin() const { return const_iterator(&blocks_, 0); }
    const_iterator end() const { return const_iterator(&blocks_, blocks_.size()); }

    // A new default row at the end.
    T& emplace_back() {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity())
            AddBlock(size_ < kFirstBlockRows ? kFirstBlockRows : size_);
        ++size_;
        return blocks_.back().emplace_back();
    }
    void pop_back() {
        --size_;
        blocks_.back().pop_back();
    }
    void clear() {
        blocks_.clear();
        blockStarts_.clear();
        size_ = 0;
    }
    // Makes room for `count` more rows in one block.
    void reserve(std::size_t count) {
        if (count == 0)
            return;
        if (!blocks_.empty() && blocks_.back().capacity() - blocks_.back().size() >= count)
            return;
        AddBlock(count);
    }

private:
    static constexpr std::size_t kFirstBlockRows = 16;

    void AddBlock(std::size_t capacity) {
        if (!blocks_.empty() && blocks_.back().empty()) {
            blocks_.pop_back();
            blockStarts_.pop_back();
        }
        blocks_.emplace_back().reserve(capacity);
        blockStarts_.push_back(size_);
    }

    std::vector<std::vector<T>> blocks_;
    // The read position of each block's first row.
    std::vector<std::size_t> blockStarts_;
    std::size_t size_ = 0;
};

}  // namespace Framework
