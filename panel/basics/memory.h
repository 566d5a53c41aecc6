// Memory for the shared code, which must be able to run out of it. Every
// allocation of panel/ goes through allocateOrNull(): each host defines it
// once (the bench with the C library's heap, gaugehost with the process
// heap), and it answers null when there is no memory. A plain `new` cannot
// say so: gaugehost has no exceptions, and the compiler, taking `new` never
// to answer null, drops the checks that follow it.
//
// The memory comes zeroed in both hosts, so a record behaves alike in each
// whatever its constructor leaves alone.
#pragma once

#include <stddef.h>

namespace panel {

void* allocateOrNull(size_t bytes);  // zeroed; null when there is no memory
void releaseMemory(void* p);         // null is no memory at all

// The tag of our own placement form: the standard one lives in <new>, which
// gaugehost's freestanding build cannot count on.
struct Placed {};

}  // namespace panel

inline void* operator new(size_t, void* at, panel::Placed) noexcept { return at; }
inline void operator delete(void*, void*, panel::Placed) noexcept {}

namespace panel {

// A T made on the heap, or null when there is no memory.
template <class T, class... Args>
T* make(Args&&... args) {
    void* at = allocateOrNull(sizeof(T));
    return at ? new (at, Placed{}) T(static_cast<Args&&>(args)...) : nullptr;
}

// What make() made, unmade and freed; null is nothing. Through a base with
// a virtual destructor, the whole object is unmade, and its memory, which
// starts where the whole object does (not always where the base does), freed.
template <class T>
void unmake(T* p) {
    if (!p) return;
    void* whole = p;
    if constexpr (__is_polymorphic(T)) whole = dynamic_cast<void*>(p);  // needs no RTTI
    p->~T();
    releaseMemory(whole);
}

// Room for `count` values of a plain type (chars, integers), zeroed, or null
// when there is no memory (or the size would not fit a size_t). Freed with
// releaseMemory().
template <class T>
T* makeArray(size_t count) {
    if (count > size_t(-1) / sizeof(T)) return nullptr;
    return static_cast<T*>(allocateOrNull(count * sizeof(T)));
}

// A T that make() made, unmade when this goes out of scope.
template <class T>
class Owned {
public:
    explicit Owned(T* p = nullptr) : p_(p) {}
    ~Owned() { unmake(p_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }

private:
    T* p_;
};

// Room made by makeArray() (or a host's readAll()), freed when this goes out of scope.
template <class T>
class OwnedArray {
public:
    explicit OwnedArray(T* p = nullptr) : p_(p) {}
    ~OwnedArray() { releaseMemory(p_); }
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_; }
    // The room handed on, no longer freed here.
    T* release() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T* p_;
};

}  // namespace panel
