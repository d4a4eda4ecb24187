#pragma once

namespace engine {

// The end of a create() factory: autoreleases an object whose initialisation succeeded, deletes
// one whose initialisation failed and returns null for it.
template <typename T>
T* autoreleasedOrNull(T* object, bool initialised) {
    if (!initialised) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
