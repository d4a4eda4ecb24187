/*
 * Maps each handle to a pointer and its interface kind in one process-wide table. add fills it,
 * remove empties it, and find is the checked lookup behind zunDelegateFrom.
 */
#include "framework/ZUNDelegateRegistry.h"

#include <unordered_map>

namespace {

struct Entry {
    ZUNDelegateKind kind;
    void* delegate;
};

struct Registry {
    std::unordered_map<ZUNDelegateHandle, Entry> live;
    ZUNDelegateHandle last = 0;
};

// Never destroyed: delegates that outlive static destruction may still unregister.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

}  // namespace

namespace ZUNDelegateRegistry {

ZUNDelegateHandle add(ZUNDelegateKind kind, void* delegate) {
    Registry& r = registry();
    // Incremented before use, so the first handle is 1 and 0 stays free.
    const ZUNDelegateHandle handle = ++r.last;
    r.live[handle] = Entry{kind, delegate};
    return handle;
}

void remove(ZUNDelegateHandle handle) {
    registry().live.erase(handle);
}

void* find(ZUNDelegateKind kind, ZUNDelegateHandle handle) {
    if (handle == 0)
        return nullptr;
    const Registry& r = registry();
    auto it = r.live.find(handle);
    // The pointer is untyped and zunDelegateFrom casts it unchecked, so the kind must match.
    if (it == r.live.end() || it->second.kind != kind)
        return nullptr;
    return it->second.delegate;
}

std::size_t size() {
    return registry().live.size();
}

}  // namespace ZUNDelegateRegistry
