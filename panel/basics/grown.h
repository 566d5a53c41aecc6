// Two generic tools of shared code that may not use the standard library:
// a list of plain records that grows as it is filled (each growth through
// the allocation that may fail), and an in-place sort that needs no memory.
#pragma once

#include "panel/basics/memory.h"

namespace panel {

// An in-place heap sort of n items by `less`, each exchange by `swap`: no
// memory needed, n log n whatever order the items came in (a folder as the
// file system lists it).
template <class Less, class Swap>
void heapSort(int n, Less less, Swap swap) {
    auto sift = [&](int root, int end) {
        for (int child; (child = 2 * root + 1) < end; root = child) {
            if (child + 1 < end && less(child, child + 1)) ++child;
            if (!less(root, child)) return;
            swap(root, child);
        }
    };
    for (int i = n / 2 - 1; i >= 0; --i) sift(i, n);
    for (int end = n - 1; end > 0; --end) {
        swap(0, end);
        sift(0, end);
    }
}

// A list of plain records that grows as it is filled; null from add() when
// there is no memory.
template <class T>
class Grown {
public:
    Grown() = default;
    ~Grown() { releaseMemory(items_); }
    Grown(const Grown&) = delete;
    Grown& operator=(const Grown&) = delete;
    int count() const { return count_; }
    T& at(int i) { return items_[i]; }
    const T& at(int i) const { return items_[i]; }
    T* add() {
        if (count_ == capacity_) {
            const int more = capacity_ ? capacity_ * 2 : 16;
            T* bigger = makeArray<T>(size_t(more));
            if (!bigger) return nullptr;
            for (int i = 0; i < count_; ++i) bigger[i] = items_[i];
            releaseMemory(items_);
            items_ = bigger;
            capacity_ = more;
        }
        items_[count_] = T{};
        return &items_[count_++];
    }
    void cut(int count) { count_ = count < count_ ? count : count_; }
    // Items [first, first + n) in the order `before` gives (a total order: names of one folder differ).
    template <class Before>
    void sort(Before before, int first = 0, int n = -1) {
        if (n < 0) n = count_;
        heapSort(
            n, [&](int a, int b) { return before(items_[first + a], items_[first + b]); },
            [&](int a, int b) {
                T held = items_[first + a];
                items_[first + a] = items_[first + b];
                items_[first + b] = held;
            });
    }

private:
    T* items_ = nullptr;
    int count_ = 0, capacity_ = 0;
};

}  // namespace panel
