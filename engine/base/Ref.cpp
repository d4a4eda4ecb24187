/*
 * Counts references and defers releases through one pool per process. autorelease hands the pool a
 * reference the object already has, without adding one, so each call uses up one reference. clear
 * then performs those releases.
 */
#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(_referenceCount > 0);
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0);
    // The object may be gone after this, so a caller must not touch it without another reference
    // of its own.
    if (--_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

AutoreleasePool::AutoreleasePool() {
    _objects.reserve(256);
    _draining.reserve(256);
}

void AutoreleasePool::addObject(Ref* object) {
    _objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Swap into a second buffer so releases that autorelease again land in the next frame.
    _draining.swap(_objects);
    for (Ref* object : _draining) {
        object->release();
    }
    _draining.clear();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
