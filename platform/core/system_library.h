// A system library the framework opens when it first needs it instead of linking it: the library
// and everything it depends on are then neither loaded nor bound while the host starts the plug-in.
#pragma once

namespace hdi::core
{
// The library by its file name (its soname); null when it cannot be loaded. A library once opened
// stays loaded for the process: libraries such as TLS stacks cannot be unloaded safely once used.
void* openSystemLibrary(const char* soname);

// The address of a function of the opened library; null when it has none of that name.
void* systemLibraryEntry(void* library, const char* name);

// Fills one entry of a table typed by the library's own header; false when the entry is missing.
template <typename Function> bool bindEntry(void* library, Function& entry, const char* name)
{
    entry = reinterpret_cast<Function>(systemLibraryEntry(library, name));
    return entry != nullptr;
}
} // namespace hdi::core
