#pragma once

// The live delegates the platform side may call back. Every delegate object registers itself
// when it is made and unregisters when it goes, and receives a handle that is never reused, so
// an answer that arrives for a delegate that has gone (a native alert clicked after the scene
// that showed it was replaced) finds nothing and is dropped. Handle 0 means no delegate.
// Main thread only, like every callback.

#include <cstddef>
#include <cstdint>

using ZUNDelegateHandle = std::int64_t;

// The five callback interfaces; a handle names one interface of one object.
enum class ZUNDelegateKind { Network, File, Store, GameService, Gui };

namespace ZUNDelegateRegistry {

// Registers the interface sub-object and returns its new handle (never 0).
ZUNDelegateHandle add(ZUNDelegateKind kind, void* delegate);
// Forgets the handle; unknown handles and 0 are ignored.
void remove(ZUNDelegateHandle handle);
// The live interface sub-object of that kind, or nullptr for 0, a gone delegate or a handle of
// another interface.
void* find(ZUNDelegateKind kind, ZUNDelegateHandle handle);
// The number of live delegates (every interface of every object).
std::size_t size();

}  // namespace ZUNDelegateRegistry
