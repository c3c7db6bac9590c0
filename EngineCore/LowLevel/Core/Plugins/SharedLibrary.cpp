// SharedLibrary: plug-in libraries through the system's dynamic loader.
#include "EngineCore/LowLevel/Core/Plugins/SharedLibrary.h"

#include <dlfcn.h>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

void LogLoaderError() {
    const char* text = dlerror();
    if (text) Log::Warning(Log::kCategoryNone, text);
}

}  // namespace

bool SharedLibrary::Open(const String& path) {
    Close();
    if (path.IsEmpty()) {
        pHandle = dlopen(nullptr, RTLD_LAZY);
    } else {
        String file = path;
        FileUtils::ConvertToValidFileName(file);
        pHandle = dlopen(file.GetText(), RTLD_LAZY);
    }
    if (!pHandle) LogLoaderError();
    return pHandle != nullptr;
}

void* SharedLibrary::GetSymbol(const String& name) const {
    if (!pHandle) return nullptr;
    dlerror();
    void* symbol = dlsym(pHandle, name.GetText());
    if (!symbol) LogLoaderError();
    return symbol;
}

void SharedLibrary::Close() {
    if (!pHandle) return;
    dlclose(pHandle);
    pHandle = nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
