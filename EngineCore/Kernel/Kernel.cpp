// Kernel lifecycle: the start-up and shut-down order of the engine's services.
#include "EngineCore/Kernel/Kernel.h"

#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Perlin.h"
#include "EngineCore/LowLevel/Core/StringManager.h"
#include "EngineCore/LowLevel/Core/Thread.h"
#include "EngineCore/LowLevel/Core/Timer.h"

namespace Velmora {
namespace EngineCore {

Kernel Kernel::oTheKernel;

namespace {
const char* const kSourcePath = "EngineCore/Kernel/Kernel";

struct LogCategoryName {
    int iNumber;
    const char* szName;
};
const LogCategoryName kLogCategories[] = {
    {Log::kCategoryDebug, "Debug"},     {Log::kCategoryRendering, "Rendering"}, {Log::kCategoryLoadSave, "Load/Save"},
    {Log::kCategoryImport, "Import"},   {Log::kCategoryScripting, "Scripting"}, {Log::kCategoryGame, "Game"},
    {Log::kCategorySound, "Sound"},     {Log::kCategoryExport, "Export"},       {Log::kCategoryEditor, "Editor"},
    {Log::kCategoryNetwork, "Network"},
};
}  // namespace

Kernel::Kernel()
    : bInitialized(false),
      eMode(kModeRuntime),
      iEmbedded(0),
      iDefaultHeaderVariant(3),
      pMainThreadID(Thread::GetCallingThreadID()),
      pTimer(nullptr),
      pFileManager(nullptr) {}

Kernel::~Kernel() { Shutdown(); }

bool Kernel::Init(Mode mode) {
    if (bInitialized) return true;
    eMode = mode;
    Crc32::Init();
    Math::Init();
    Perlin::Init();
    Log::Init();
    RegisterLogCategories();
    RegisterAllocCategories();
    if (!Alloc(pTimer, true, kSourcePath, __LINE__, 0))
        Log::Error(Log::kCategoryNone, "Cannot allocate the kernel timer");
    if (!Alloc(pFileManager, true, kSourcePath, __LINE__, Memory::kCategoryCache))
        Log::Error(Log::kCategoryNone, "Cannot allocate the file manager");
    bInitialized = true;
    Log::MessageF(Log::kCategoryNone, "KVEKernel initialized (memory used: %d, main thread ID: %p)",
                  static_cast<int>(Memory::GetAllocSize()), pMainThreadID);
    return true;
}

void Kernel::Shutdown() {
    if (!bInitialized) return;
    // The file manager deletes the packs it holds; they leave its list through the kernel.
    Free(pFileManager);
    Free(pTimer);
    StringManager::GetInstance()->DumpStatistics();
    Memory::DumpMemoryLeaks();
    bInitialized = false;
    Log::Shutdown();
}

void Kernel::RegisterLogCategories() {
    for (const LogCategoryName& category : kLogCategories) Log::RegisterCategory(category.iNumber, category.szName);
}

void Kernel::RegisterAllocCategories() {
    for (u32 number = 1; number <= Memory::kCategoryCount; ++number) {
        Memory::RegisterCategory(static_cast<u8>(number), Memory::GetCategoryName(number));
    }
}

void Kernel::SetWorkPath(const String& path) {
    sWorkPath = path;
    const u32 count = sWorkPath.GetCharCount();
    if (count == 0) return;
    const char last = sWorkPath.GetText()[count - 1];
    if (last != '/' && last != '\\') sWorkPath += '/';
}

}  // namespace EngineCore
}  // namespace Velmora
