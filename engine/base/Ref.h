#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. Objects start with a count of one; `create()` factories hand them
// out autoreleased, so an object nobody retains is freed when the pool drains at frame end.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned _referenceCount = 1;
};

// Objects waiting for one deferred release. Drained by the director at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object once. Objects autoreleased while draining wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    AutoreleasePool();
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;
};

// Retains a new value and releases the old one, in that order, so assigning the same object is
// safe.
template <typename T>
void assignRetained(T*& slot, T* value) {
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

}  // namespace engine
