// An open dynamic library (a native plug-in, or the running program itself) and the lookup of its
// symbols.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class SharedLibrary {
public:
    SharedLibrary() : pHandle(nullptr), iImageFile(-1) {}
    ~SharedLibrary() { Close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Closes the library already open, then opens path with lazy binding; an empty path opens the
    // running program. Logs the loader's text when the library cannot be opened.
    bool Open(const String& path);
    // Closes the library already open, then opens the library image in size bytes with every
    // symbol bound at once and none offered to later libraries. The loader reads this copy, not a
    // file that could change after its bytes were checked; name only labels it. The copy stays
    // open until the library is closed, so that each image is a library of its own to the loader.
    bool OpenImage(const void* data, u32 size, const String& name);
    bool IsOpen() const { return pHandle != nullptr; }
    // The symbol's address; null while closed, and null with the loader's text logged when the
    // library has no such symbol.
    void* GetSymbol(const String& name) const;
    void Close();

private:
    void* pHandle;
    // The in-memory file an image was loaded from, while its library is open; -1 otherwise.
    int iImageFile;
};

}  // namespace EngineCore
}  // namespace Velmora
