// The heap calls of platform/platform.h on Windows: the C runtime's heap decommits what it can.
// Pairs with platform/platform.h.
#include <malloc.h>  // Required for: _heapmin

#include "platform/platform.h"

namespace plat {

// The system heap already hands big blocks to VirtualAlloc and back on its own.
void KeepHeapLean() {}

void ReturnFreeMemory() { _heapmin(); }

}  // namespace plat
