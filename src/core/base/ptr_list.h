// PtrList: the program's list of pointers with 1-based positions. It never
// owns what it points to; whoever puts a pointer in frees the object.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace app {

/// A list of `T*` kept in one contiguous array, so that at(n) is constant-time
/// even for hit lists of millions of entries. Positions count from 1.
template <typename T>
class PtrList {
public:
    PtrList() = default;
    PtrList(const PtrList&) = default;
    PtrList& operator=(const PtrList&) = default;
    PtrList(PtrList&& other) noexcept : entries_(std::move(other.entries_)) {
        other.entries_.clear();
    }
    PtrList& operator=(PtrList&& other) noexcept {
        entries_ = std::move(other.entries_);
        other.entries_.clear();
        return *this;
    }

    /// Removes every entry; the pointed-to objects stay.
    void clear() { entries_.clear(); }

    /// Makes room for `n` entries in all, so that appending up to them allocates nothing.
    void reserve(long long n) {
        if (n > 0) entries_.reserve(static_cast<std::size_t>(n));
    }

    /// Adds p at the end; 1, or 0 when no room could be made.
    int append(T* p) { return tryInsert(entries_.end(), p); }

    /// Adds p at the front; 1 or 0 as append.
    int prepend(T* p) { return tryInsert(entries_.begin(), p); }

    /// n <= 1: at the front; n > count: at the end; otherwise p gets position n.
    int insert(T* p, long long n) {
        if (n <= 1) return prepend(p);
        if (n > count()) return append(p);
        return tryInsert(entries_.begin() + static_cast<std::ptrdiff_t>(n - 1), p);
    }

    /// The pointer at position n (1 = first); nullptr outside 1..count.
    T* at(long long n) const {
        if (n < 1 || n > count()) return nullptr;
        return entries_[static_cast<std::size_t>(n - 1)];
    }

    /// Position of the first entry equal to p; count + 1 when p is not in the list.
    long long positionOf(const T* p) const {
        auto it = std::find(entries_.begin(), entries_.end(), p);
        return static_cast<long long>(it - entries_.begin()) + 1;
    }

    /// Removes the first entry equal to p; 1 if one was removed, else 0.
    int remove(const T* p) {
        auto it = std::find(entries_.begin(), entries_.end(), p);
        if (it == entries_.end()) return 0;
        entries_.erase(it);
        return 1;
    }

    int removeFirst() {
        if (entries_.empty()) return 0;
        entries_.erase(entries_.begin());
        return 1;
    }

    int removeLast() {
        if (entries_.empty()) return 0;
        entries_.pop_back();
        return 1;
    }

    T* first() const { return entries_.empty() ? nullptr : entries_.front(); }
    T* last() const { return entries_.empty() ? nullptr : entries_.back(); }
    long long count() const { return static_cast<long long>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    /// Makes room for n entries in advance.
    void reserve(std::size_t n) { entries_.reserve(n); }

    // Iteration in list order, for range-for loops.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    int tryInsert(typename std::vector<T*>::iterator where, T* p) {
        try {
            entries_.insert(where, p);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return 1;
    }

    std::vector<T*> entries_;
};

/// Deletes every object of a list whose entries its holder owns, then clears it.
template <typename T>
void DeleteEntries(PtrList<T>& list) {
    for (T* p : list) delete p;
    list.clear();
}

}  // namespace app
