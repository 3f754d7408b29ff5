#include "platform/core/system_library.h"

#include <dlfcn.h>

namespace hdi::core
{
void* openSystemLibrary(const char* soname)
{
    // Bound at once, so a missing symbol fails here and never in the middle of a call; local, so
    // nothing of it stands in for a symbol the host or another plug-in uses.
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void* systemLibraryEntry(void* library, const char* name)
{
    return library != nullptr ? ::dlsym(library, name) : nullptr;
}
} // namespace hdi::core
