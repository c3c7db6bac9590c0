// SharedLibrary: plug-in libraries through the system's dynamic loader.
#include "EngineCore/LowLevel/Core/Plugins/SharedLibrary.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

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

bool SharedLibrary::OpenImage(const void* data, u32 size, const String& name) {
    Close();
    const int fd = memfd_create(name.IsEmpty() ? "plugin" : name.GetText(), MFD_CLOEXEC);
    if (fd < 0) {
        Log::WarningF(Log::kCategoryNone, "Could not hold native plug-in image: %s", name.GetText());
        return false;
    }
    const u8* bytes = static_cast<const u8*>(data);
    u32 written = 0;
    while (written < size) {
        const ssize_t step = write(fd, bytes + written, size - written);
        if (step <= 0) break;
        written += static_cast<u32>(step);
    }
    if (written == size) {
        char path[32];
        std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
        pHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!pHandle) LogLoaderError();
    }
    // The loader knows a library by the path it was opened from: the file stays open while the
    // library is, so that no later image gets the same path and with it this library's handle.
    if (pHandle)
        iImageFile = fd;
    else
        close(fd);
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
    if (iImageFile >= 0) close(iImageFile);
    iImageFile = -1;
}

}  // namespace EngineCore
}  // namespace Velmora
