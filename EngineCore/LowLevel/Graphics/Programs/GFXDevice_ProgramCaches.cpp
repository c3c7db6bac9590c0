// The program caches of the graphics device: making programs on demand and binding them to the
// current context, destroying and reloading them, and writing their texts to disk.
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Keeps the device's vertex and fragment programs in four caches, generic and special for each
// stage, keyed by a 64-bit identifier. A request to bind looks the identifier up, creates the
// program on a miss, and stores its GL names in the current context. Creation, compilation and
// destruction are passed to the GL back end and fail when another driver is active. Reloading
// empties the caches and rebuilds them from saved identifiers within a time limit, and a separate
// method writes program texts to the work folder.
template <typename Cache>
auto FindProgram(Cache& cache, u64 id) -> decltype(&cache.GetValueAt(0)) {
    u32 index;
    return cache.SearchIndex(id, index) ? &cache.GetValueAt(index) : nullptr;
}

// The GL names a context binds for a program handle.
const u32* GetProgramNames(GFXHardwareHandle handle) {
    // The handle is the address of a hardware object, and only 0 is caught here; the caller must
    // filter out kFailedProgram before asking for names.
    return handle ? reinterpret_cast<const GFXHardwareObject*>(handle)->aGLNames : nullptr;
}

template <typename Cache>
void CopyIdentifiers(const Cache& cache, Array<u64>& ids) {
    for (u32 i = 0; i < cache.GetCount(); ++i) ids.Add(cache.GetKeyAt(i));
}

}  // namespace

bool GFXDevice::CompileShader(u8 kind, u8 type, u64 id) {
    // Only generic fragment programs go through the platform check; the other combinations go
    // straight to the range test.
    if (kind == kProgramGeneric && type == kProgramFragment && !IsShaderValidForCurrentPlatform(kind, type, id))
        return false;
    if (kind > kProgramSpecial || type > kProgramFragment) return false;
    return FindOrCreateProgram(kind, type, id);
}

bool GFXDevice::FindOrCreateProgram(u8 kind, u8 type, u64 id) {
    u32 index;
    const bool cached =
        type == kProgramVertex
            ? (kind == kProgramGeneric ? oGenericVertexPrograms : oSpecialVertexPrograms).SearchIndex(id, index)
            : (kind == kProgramGeneric ? oGenericFragmentPrograms : oSpecialFragmentPrograms).SearchIndex(id, index);
    // Being in the cache is enough for success here, whatever the entry's handle; BindProgram is
    // what examines the handle.
    return cached || CreateProgram(kind, type, id);
}

bool GFXDevice::LinkShaders(u8 kind, const uint128& key) {
    if (!oCaps.bLinkedProgramsSupported) return false;
    // The key holds the vertex identifier in words 0 and 1 and the fragment identifier in words 2
    // and 3, low word first. Words 0 and 1 of 2 and 1 give 0x0000000100000002. The cast comes
    // before the shift so that the high word is not lost.
    const u64 vertexId = key.aWords[0] | static_cast<u64>(key.aWords[1]) << 32;
    const u64 fragmentId = key.aWords[2] | static_cast<u64>(key.aWords[3]) << 32;
    if (kind == kProgramSpecial) return SetupSpecialLinkedProgram(vertexId, fragmentId);
    if (kind == kProgramGeneric) return SetupGenericLinkedProgram(vertexId, fragmentId);
    return false;
}

bool GFXDevice::CreateProgram(u8 kind, u8 type, u64 id) {
    if (!IsOnGL()) return false;
    if (type == kProgramVertex)
        return kind == kProgramGeneric ? CreateGenericVertexProgram_GL(id, nullptr)
                                       : CreateSpecialVertexProgram_GL(id, nullptr);
    return kind == kProgramGeneric ? CreateGenericFragmentProgram_GL(id, nullptr)
                                   : CreateSpecialFragmentProgram_GL(id, nullptr);
}

bool GFXDevice::CreateGenericVertexProgram(u64 id, const Buffer* precompiled) {
    return IsOnGL() && CreateGenericVertexProgram_GL(id, precompiled);
}

bool GFXDevice::CreateSpecialVertexProgram(u64 id, const Buffer* precompiled) {
    return IsOnGL() && CreateSpecialVertexProgram_GL(id, precompiled);
}

bool GFXDevice::CreateGenericFragmentProgram(u64 id, const Buffer* precompiled) {
    return IsOnGL() && CreateGenericFragmentProgram_GL(id, precompiled);
}

bool GFXDevice::CreateSpecialFragmentProgram(u64 id, const Buffer* precompiled) {
    return IsOnGL() && CreateSpecialFragmentProgram_GL(id, precompiled);
}

bool GFXDevice::CompileVertexProgram(VertexProgram& program, const char* text, const Buffer* precompiled) {
    return IsOnGL() && CompileVertexProgram_GL(program, text, precompiled);
}

bool GFXDevice::CompileFragmentProgram(FragmentProgram& program, const char* text, const Buffer* precompiled) {
    return IsOnGL() && CompileFragmentProgram_GL(program, text, precompiled);
}

bool GFXDevice::DestroyVertexProgram(HardwareHandle handle) {
    return eDriver == kDriverGL && DestroyVertexProgram_GL(handle);
}

bool GFXDevice::DestroyFragmentProgram(HardwareHandle handle) {
    return eDriver == kDriverGL && DestroyFragmentProgram_GL(handle);
}

bool GFXDevice::SetupGenericLinkedProgram(u64 vertexId, u64 fragmentId) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    // A stage that is not programmable is skipped, and its pointer in the context stays as it was.
    // If the vertex program cannot be bound, the fragment stage is not tried and also keeps its
    // earlier pointer.
    if (oInput.bProgrammableVertex && !BindProgram(oGenericVertexPrograms, kProgramGeneric, kProgramVertex, vertexId,
                                                   false, context, &GFXDeviceContext::pVertexProgram))
        return false;
    if (oInput.bProgrammableFragment && !BindProgram(oGenericFragmentPrograms, kProgramGeneric, kProgramFragment,
                                                     fragmentId, false, context, &GFXDeviceContext::pFragmentProgram))
        return false;
    // Where programs are linked the pair is needed as well, and no back end of this platform
    // makes one.
    return !oCaps.bLinkedProgramsSupported;
}

bool GFXDevice::SetupSpecialLinkedProgram(u64 vertexId, u64 fragmentId) {
    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    // Here a handle of 0 is accepted for either stage: the bind succeeds and the context gets a
    // null pointer for that stage.
    return BindProgram(oSpecialVertexPrograms, kProgramSpecial, kProgramVertex, vertexId, true, context,
                       &GFXDeviceContext::pVertexProgram) &&
           BindProgram(oSpecialFragmentPrograms, kProgramSpecial, kProgramFragment, fragmentId, true, context,
                       &GFXDeviceContext::pFragmentProgram) &&
           !oCaps.bLinkedProgramsSupported;
}

bool GFXDevice::SetupSpecialFragmentProgram(u64 fragmentId) {
    // Binds the fragment stage alone, leaving the context's vertex program untouched; unlike the
    // paired setup, a handle of 0 counts as failure.
    return BindProgram(oSpecialFragmentPrograms, kProgramSpecial, kProgramFragment, fragmentId, false,
                       GFXDeviceContext::GetCurrent(), &GFXDeviceContext::pFragmentProgram);
}

template <typename Cache>
bool GFXDevice::BindProgram(Cache& cache, u8 kind, u8 type, u64 id, bool acceptNone, GFXDeviceContext* context,
                            const u32* GFXDeviceContext::*current) {
    auto* program = FindProgram(cache, id);
    // The cache is searched again after creation because CreateProgram returns only success, not
    // the entry. An entry already marked as failed is found by the first search, so it is not
    // compiled again on each bind.
    if (!program && CreateProgram(kind, type, id)) program = FindProgram(cache, id);
    const bool usable = program && program->hHandle != kFailedProgram && (acceptNone || program->hHandle != 0);
    // An unusable program clears the pointer, so the context does not go on using the one bound
    // before. Without a current context the program is still made and the result still reported.
    if (context) context->*current = usable ? GetProgramNames(program->hHandle) : nullptr;
    return usable;
}

void GFXDevice::DestroyVertexPrograms() {
    for (VertexProgramCache* cache : {&oGenericVertexPrograms, &oSpecialVertexPrograms}) {
        for (u32 i = 0; i < cache->GetCount(); ++i) {
            const VertexProgram& program = cache->GetValueAt(i);
            // Entries with no program behind them have nothing to destroy and no device memory to
            // give back.
            if (program.hHandle == 0 || program.hHandle == kFailedProgram) continue;
            // The length has to be read while the entry still exists, before the cache is emptied
            // below.
            Memory::RemoveDeviceAlloc(Memory::kCategoryShaders, program.iLength);
            DestroyVertexProgram(program.hHandle);
        }
        // This drops failed entries too, so a later request for the same identifier tries to
        // create it afresh.
        cache->RemoveAll(true);
    }
}

void GFXDevice::DestroyFragmentPrograms() {
    for (FragmentProgramCache* cache : {&oGenericFragmentPrograms, &oSpecialFragmentPrograms}) {
        for (u32 i = 0; i < cache->GetCount(); ++i) {
            const FragmentProgram& program = cache->GetValueAt(i);
            // Same rule as for vertex programs: only real handles are released and subtracted from
            // the shader memory count.
            if (program.hHandle == 0 || program.hHandle == kFailedProgram) continue;
            Memory::RemoveDeviceAlloc(Memory::kCategoryShaders, program.iLength);
            DestroyFragmentProgram(program.hHandle);
        }
        cache->RemoveAll(true);
    }
}

// True means that the time limit was kept, not that every program compiled, since the results of
// CreateProgram are not collected. Programs left out when time runs out are missing from the
// caches, and BindProgram makes them when they are next needed.
bool GFXDevice::ReloadShaders(float maxSeconds) {
    Log::Message(Log::kCategoryDebug, "Reloading shaders...");
    Timer timer;
    timer.Reset();
    // Generic vertex, special vertex, generic fragment and special fragment programs.
    Array<u64> ids[4];
    // The identifiers must be copied before the destroy calls, which empty the caches they are
    // read from.
    CopyIdentifiers(oGenericVertexPrograms, ids[0]);
    CopyIdentifiers(oSpecialVertexPrograms, ids[1]);
    CopyIdentifiers(oGenericFragmentPrograms, ids[2]);
    CopyIdentifiers(oSpecialFragmentPrograms, ids[3]);
    DestroyVertexPrograms();
    DestroyFragmentPrograms();
    // Where only linked pairs run, the separate programs are not made again.
    if (oCaps.bLinkedProgramsRequired) {
        for (Array<u64>& list : ids) list.RemoveAll(true);
    }

    // These two tables run parallel to ids; the order of all three must change together.
    const u8 kinds[4] = {kProgramGeneric, kProgramSpecial, kProgramGeneric, kProgramSpecial};
    const u8 types[4] = {kProgramVertex, kProgramVertex, kProgramFragment, kProgramFragment};
    float elapsed = 0.0f;
    bool late = false;
    for (u32 list = 0; list < 4 && !late; ++list) {
        for (u32 i = 0; i < ids[list].GetCount() && !late; ++i) {
            timer.Update();
            elapsed = timer.GetElapsed();
            // The time is checked before each creation, so one slow program can overrun the limit,
            // and the time taken by the last one is not seen. Written as a negation, the test also
            // stops when the limit is not a number.
            late = !(elapsed < maxSeconds);
            if (!late) CreateProgram(kinds[list], types[list], ids[list][i]);
        }
    }
    // Reaching the limit exactly stops the loop yet still returns true; only a reading above it
    // gives false.
    return !(maxSeconds < elapsed);
}

void GFXDevice::DumpProgramToFile(u64 id, const char* text, bool special, bool fragment) const {
    if (!bShadersDumping) return;
    const String& work = FileContext::GetWorkPath();
    String folder = work;
    // The name is appended directly, so the work path must already end with a separator.
    folder += "Shaders";
    if (!FileUtils::CreateDirectory(folder)) return;
    String path;
    // The identifier is printed as two zero-padded halves, giving 16 digits. A generic vertex
    // program with identifier 0x0000000100000002 goes to Shaders/G0000000100000002.vps.
    path.Format("%sShaders/%c%08x%08x.%s", work.GetText(), special ? 'S' : 'G', static_cast<u32>(id >> 32),
                static_cast<u32>(id), fragment ? "fps" : "vps");
    File file;
    if (!file.OpenForSave(path.GetText(), false, 0x100000)) return;
    // A null text is written as an empty string, so the file is still made for that identifier.
    file << String(text ? text : "");
    file.Close();
}

}  // namespace EngineCore
}  // namespace Velmora
