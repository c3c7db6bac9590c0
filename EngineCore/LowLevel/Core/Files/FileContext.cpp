// FileContext: the engine state the file layer reads, as the kernel set it.
#include "EngineCore/LowLevel/Core/Files/FileContext.h"

namespace Velmora {
namespace EngineCore {

String FileContext::sWorkPath;
bool FileContext::bRuntime = true;
FileManager* FileContext::pFileManager = nullptr;
FileContext::CorruptPakFileHook FileContext::pCorruptPakFileHook = nullptr;

void FileContext::Set(bool runtime, FileManager* fileManager, CorruptPakFileHook corruptPakFile) {
    bRuntime = runtime;
    pFileManager = fileManager;
    pCorruptPakFileHook = corruptPakFile;
}

void FileContext::Clear() {
    Set(true, nullptr, nullptr);
    sWorkPath.Empty();
}

}  // namespace EngineCore
}  // namespace Velmora
