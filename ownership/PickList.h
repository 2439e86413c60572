// A list that gives up its entries one at a time by position.
//
// TakeAt(k) removes and returns the entry at position k among those left,
// exactly as erasing element k from an array (the entries behind it moving
// down by one) would, but in logarithmic time: a Fenwick tree counts the
// entries still present, and the k-th present one is found by descending it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnvale {

class PickList {
public:
    explicit PickList(std::vector<int32_t> entries) : entries_(std::move(entries)), tree_(entries_.size() + 1, 0) {
        const size_t n = entries_.size();
        for (size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int32_t>(i & (~i + 1));  // all present
        left_ = static_cast<int32_t>(n);
        top_ = 1;
        while (top_ * 2 <= n) top_ *= 2;
    }

    int32_t size() const { return left_; }
    bool empty() const { return left_ == 0; }

    // Removes and returns the entry at `position` (0 <= position < size()).
    int32_t TakeAt(uint32_t position) {
        const size_t n = entries_.size();
        size_t at = 0;  // the prefix [1, at] holds `position` present entries or fewer
        uint32_t rest = position;
        for (size_t step = n ? top_ : 0; step != 0; step >>= 1) {
            const size_t next = at + step;
            if (next <= n && static_cast<uint32_t>(tree_[next]) <= rest) {
                at = next;
                rest -= static_cast<uint32_t>(tree_[next]);
            }
        }
        // Entry `at` (0-based) is the one wanted.
        for (size_t i = at + 1; i <= n; i += i & (~i + 1)) --tree_[i];
        --left_;
        return entries_[at];
    }

private:
    std::vector<int32_t> entries_;
    std::vector<int32_t> tree_;  // tree_[i]: present entries among the lowbit(i) ending at i (1-based)
    int32_t left_ = 0;
    size_t top_ = 1;             // the largest power of two not above the entry count
};

}  // namespace tarnvale
