// ARB program objects of the OpenGL back end: compiling a text into a program, checking it against
// the native limits, recording its statistics, caching it, and destroying it.
#include <cstring>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Programs/GFXDeviceProgramTexts.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Passed to the allocator with the line number as the origin of each program's name block.
const char* const kGFXDeviceGLProgramsSourcePath = "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Programs";
// Failures of vertex programs are logged under this category; those of fragment programs and the
// creation messages go to the rendering category.
const int kDebug = Log::kCategoryDebug;
const int kProgramsLog = Log::kCategoryRendering;

// Programs are bound through the current context, whose draws then know what is bound.
void BindProgram(GLenum target, GLuint name) {
    // Binding past the context would leave its record of bindings out of date; the driver is
    // called directly only when no context is current.
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent())
        context->BindProgram_GL(target, name);
    else
        glDriver.glBindProgramARB(target, name);
}

// A deleted program is no longer bound anywhere.
void DeleteProgram(u32& name) {
    // The driver call leaves name unchanged, and the context's record still needs the value to
    // forget the right program.
    glDriver.glDeleteProgramsARB(1, &name);
    if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) context->oSent.oBindings.ProgramDeleted(name);
}

// Loads the text into a new program of the target, bound, its name written into name. False, with
// the warning, when the driver reports an error position; under tells whether the program fits
// the native limits.
bool LoadProgram(GLenum target, u32& name, const char* text, const char* errorFormat, int category, u32 handle,
                 bool& under) {
    // Keeps strlen defined for a missing text; the empty program then fails in the driver and is
    // reported like any other error.
    if (!text) text = "";
    glDriver.glGenProgramsARB(1, &name);
    // Must come before the text is loaded: the ARB calls below act on whichever program is bound
    // to the target, not on a name.
    BindProgram(target, name);
    glDriver.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)), text);
    // GL itself reports -1 for a text without errors, so any other value is the position of the
    // error.
    GLint errorPosition = -1;
    glDriver.glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    GLint underLimits = -1;
    glDriver.glGetProgramivARB(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &underLimits);
    if (errorPosition != -1) {
        // The error string may be null, and a null must not reach the %s of the format.
        const GLubyte* error = glDriver.glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        // The error formats must take a hexadecimal number, a string and an integer in this order.
        // The first is the handle the record held before this compilation, not the new one.
        Log::WarningF(category, errorFormat, handle, error ? reinterpret_cast<const char*>(error) : "", errorPosition);
        return false;
    }
    under = underLimits == 1;
    return true;
}

// Asks about the program bound to the target, so it is valid only between LoadProgram and the
// unbinding in CompileProgram. The answer is narrowed to 16 bits and holds for values up to 65535.
u16 ProgramValue(GLenum target, GLenum name) {
    GLint value = 0;
    glDriver.glGetProgramivARB(target, name, &value);
    return static_cast<u16>(value);
}

// What the program kinds differ in when compiled.
struct ProgramTarget {
    GLenum eTarget;
    const char* szErrorFormat;
    // Logged when the program does not fit the native limits.
    const char* szLimitsWarning;
    int iCategory;
    // Whether a program over the native limits is still kept.
    bool bKeepOverLimits;
};

// A vertex program over the limits is kept and the compilation succeeds, but without statistics.
const ProgramTarget kVertexTarget = {GL_VERTEX_PROGRAM_ARB,
                                     "Vertex Program Compilation error (%#.8x) : \"%s\" (line %d)",
                                     "Vertex Program under native limits ", kDebug, true};
// A fragment program over the limits counts as failed and is destroyed, though its text compiled.
const ProgramTarget kFragmentTarget = {GL_FRAGMENT_PROGRAM_ARB,
                                       "Fragment Program Compilation error (%#.8x) : \"%s\" (line %d)",
                                       "Fragment Program under native limits", kProgramsLog, false};

// Compiles the text into a new program object; on success its block becomes the record's handle
// and readStatistics fills the record (skipped over the native limits). Every compilation, failed
// or not, is counted in the frame's statistics.
template <typename ReadStatistics>
bool CompileProgram(const ProgramTarget& target, GFXHardwareHandle& recordHandle, const char* text,
                    GFXDevice::FrameStatistics& statistics, const ReadStatistics& readStatistics) {
    // The new block stays in a local handle until the outcome is known, so a failure leaves the
    // record's handle as it was.
    GFXHardwareHandle handle;
    if (!GFXDeviceGL_AllocHardwareObject(handle, Memory::kCategoryBuffers, kGFXDeviceGLProgramsSourcePath, __LINE__))
        return false;
    Timer timer;
    timer.Reset();
    // A reference into the block, so the driver writes the name straight into its final place. It
    // is valid only while the block is.
    u32& name = GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0];
    bool under = false;
    bool compiled = LoadProgram(target.eTarget, name, text, target.szErrorFormat, target.iCategory,
                                static_cast<u32>(recordHandle), under);
    // Three outcomes: over the limits, where the target decides whether the program is kept;
    // within them, where the statistics are read; and not compiled, where neither branch runs.
    if (compiled && !under) {
        Log::Warning(target.iCategory, target.szLimitsWarning);
        compiled = target.bKeepOverLimits;
    } else if (compiled) {
        // Has to run before the unbinding below, because the statistics are queried through the
        // target.
        readStatistics(target.eTarget);
    }
    // Done for success and failure alike, so compiling leaves no program bound to the target.
    BindProgram(target.eTarget, 0);
    timer.Update();
    // The time covers loading, the queries and the unbinding, not only the driver's compilation.
    statistics.fCompileSeconds += timer.GetElapsed();
    ++statistics.iCompiledPrograms;
    if (compiled) {
        // From here the record owns the block and the GL program; DestroyVertexProgram_GL or
        // DestroyFragmentProgram_GL releases both.
        recordHandle = handle;
        return true;
    }
    // The program goes first, since name lies inside the block that the next step frees.
    if (name) DeleteProgram(name);
    GFXDeviceGL_FreeHardwareObject(handle);
    return false;
}

// The GL name behind a handle, shown in the log lines.
int ProgramName(GFXHardwareHandle handle) { return static_cast<int>(GFXDeviceGL_GetGLName(handle)); }

}  // namespace

// The buffer argument is not used. The lambda runs before CompileProgram returns, so capturing the
// record by reference is sound.
bool GFXDevice::CompileVertexProgram_GL(VertexProgram& program, const char* text, const Buffer*) {
    return CompileProgram(kVertexTarget, program.hHandle, text, oStatistics, [&program](GLenum target) {
        program.nInstructions = ProgramValue(target, GL_PROGRAM_INSTRUCTIONS_ARB);
        program.nParameters = ProgramValue(target, GL_PROGRAM_PARAMETERS_ARB);
        program.nAttributes = ProgramValue(target, GL_PROGRAM_ATTRIBS_ARB);
        program.nTemporaries = ProgramValue(target, GL_PROGRAM_TEMPORARIES_ARB);
        program.iLength = ProgramValue(target, GL_PROGRAM_LENGTH_ARB);
    });
}

// Works like the vertex version, but counts texture and arithmetic instructions separately. Since
// programs over the limits are refused here, success means the statistics were filled.
bool GFXDevice::CompileFragmentProgram_GL(FragmentProgram& program, const char* text, const Buffer*) {
    return CompileProgram(kFragmentTarget, program.hHandle, text, oStatistics, [&program](GLenum target) {
        program.nTexInstructions = ProgramValue(target, GL_PROGRAM_TEX_INSTRUCTIONS_ARB);
        program.nALUInstructions = ProgramValue(target, GL_PROGRAM_ALU_INSTRUCTIONS_ARB);
        program.nTexIndirections = ProgramValue(target, GL_PROGRAM_TEX_INDIRECTIONS_ARB);
        program.nParameters = ProgramValue(target, GL_PROGRAM_PARAMETERS_ARB);
        program.nAttributes = ProgramValue(target, GL_PROGRAM_ATTRIBS_ARB);
        program.nTemporaries = ProgramValue(target, GL_PROGRAM_TEMPORARIES_ARB);
        program.iLength = ProgramValue(target, GL_PROGRAM_LENGTH_ARB);
    });
}

bool GFXDevice::DestroyVertexProgram_GL(HardwareHandle handle) {
    // kFailedProgram is a marker and not a pointer to a block, so it must be turned away before
    // the handle is followed.
    if (handle == 0 || handle == kFailedProgram) return false;
    u32& name = GFXDeviceGL_GetHardwareObject(handle)->aGLNames[0];
    if (name) DeleteProgram(name);
    // Clears only this method's copy of the handle; the caller's copy still holds the old value
    // and must not be used again.
    GFXDeviceGL_FreeHardwareObject(handle);
    return true;
}

// Both kinds have the same name block, and deleting a GL program takes no target, so one method
// serves both.
bool GFXDevice::DestroyFragmentProgram_GL(HardwareHandle handle) { return DestroyVertexProgram_GL(handle); }

bool GFXDevice::AddVertexProgram_GL(VertexProgramCache& cache, u64 id, const char* text, u16 skinMatrices,
                                    bool special) {
    // Zeroed because the statistics are not read for a program over the native limits, which then
    // shows as 0 in the log and the accounting.
    VertexProgram program = {};
    if (!CompileVertexProgram_GL(program, text, nullptr)) return false;
    program.nSkinMatrices = skinMatrices;
    // Split for the two %08x fields: the identifier 0x500000012 gives high 5 and low 0x12, logged
    // as 0x0000000500000012.
    const u32 high = static_cast<u32>(id >> 32), low = static_cast<u32>(id);
    if (special)
        Log::MessageF(kProgramsLog, "Created special vertex program %d : 0x%08x%08x (Ins:%d, Par:%d, Tmp:%d)",
                      ProgramName(program.hHandle), high, low, program.nInstructions, program.nParameters,
                      program.nTemporaries);
    else
        Log::MessageF(kProgramsLog, "Created generic vertex program %d : 0x%08x%08x (Ins:%d, Par:%d, Tmp:%d, Mat:%d)",
                      ProgramName(program.hHandle), high, low, program.nInstructions, program.nParameters,
                      program.nTemporaries, program.nSkinMatrices);
    // Accounted by the program's length. Destroying the program does not take this back, so the
    // failure path below removes the same amount itself.
    Memory::AddDeviceAlloc(Memory::kCategoryShaders, program.iLength);
    DumpProgramToFile(id, text, special, false);
    if (cache.Add(id, program)) return true;
    // A program the cache cannot list would never be found nor destroyed.
    Memory::RemoveDeviceAlloc(Memory::kCategoryShaders, program.iLength);
    DestroyVertexProgram_GL(program.hHandle);
    return false;
}

bool GFXDevice::AddFragmentProgram_GL(FragmentProgramCache& cache, u64 id, const char* text, bool special) {
    FragmentProgram program = {};
    if (!CompileFragmentProgram_GL(program, text, nullptr)) {
        // A special program that fails is remembered, so that it is neither retried nor bound.
        if (special) {
            // The marker makes CreateSpecialFragmentProgram_GL answer false at once for this
            // identifier, with no new compilation.
            program.hHandle = kFailedProgram;
            cache.Add(id, program);
        }
        // A generic program that fails is not entered in the cache here, so another request
        // compiles it again.
        return false;
    }
    Log::MessageF(kProgramsLog,
                  special ? "Created special fragment program : 0x%08x%08x (ALUIns:%d, TEXIns:%d, TEXInd:%d, Par:%d, "
                            "Att:%d, Tmp:%d)"
                          : "Created generic fragment program : 0x%08x%08x (ALUIns:%d, TEXIns:%d, TEXInd:%d, Par:%d, "
                            "Att:%d, Tmp:%d)",
                  static_cast<u32>(id >> 32), static_cast<u32>(id), program.nALUInstructions, program.nTexInstructions,
                  program.nTexIndirections, program.nParameters, program.nAttributes, program.nTemporaries);
    Memory::AddDeviceAlloc(Memory::kCategoryShaders, program.iLength);
    DumpProgramToFile(id, text, special, true);
    if (cache.Add(id, program)) return true;
    // Takes back the amount added above and then destroys the program, since the cache did not
    // accept it.
    Memory::RemoveDeviceAlloc(Memory::kCategoryShaders, program.iLength);
    DestroyFragmentProgram_GL(program.hHandle);
    return false;
}

bool GFXDevice::CreateGenericVertexProgram_GL(u64 id, const Buffer*) {
    if (!oCaps.bVertexPrograms) return false;
    // Stays 0 unless the source of the text sets it.
    u16 skinMatrices = 0;
    // The device's program texts take precedence when present; otherwise the text is generated
    // from the identifier.
    const char* text = pProgramTexts ? pProgramTexts->GetGenericVertexProgramText(id, skinMatrices)
                                     : GenGenericVertexProgramString_ARBVP(id, &skinMatrices);
    // A null text ends here, without a compilation and without a logged error.
    return text && AddVertexProgram_GL(oGenericVertexPrograms, id, text, skinMatrices, false);
}

bool GFXDevice::CreateSpecialVertexProgram_GL(u64 id, const Buffer*) {
    if (!oCaps.bVertexPrograms) return false;
    u32 index;
    // A program already listed counts as created, so repeated requests are cheap and do not
    // compile twice.
    if (oSpecialVertexPrograms.SearchIndex(id, index)) return true;
    // An identifier without a program gives an empty text, which the driver refuses.
    const char* text = pProgramTexts ? pProgramTexts->GetSpecialVertexProgramText(id)
                                     : GenSpecialVertexProgramString_ARBVP(id);
    // Special programs are recorded with 0 skin matrices. A null text may be passed on, because
    // LoadProgram treats it as an empty one.
    return AddVertexProgram_GL(oSpecialVertexPrograms, id, text, 0, true);
}

bool GFXDevice::CreateGenericFragmentProgram_GL(u64 id, const Buffer*) {
    if (!oCaps.bFragmentPrograms) return false;
    const char* text =
        pProgramTexts ? pProgramTexts->GetGenericFragmentProgramText(id) : GenGenericFragmentProgramString_ARBFP(id);
    return text && AddFragmentProgram_GL(oGenericFragmentPrograms, id, text, false);
}

bool GFXDevice::CreateSpecialFragmentProgram_GL(u64 id, const Buffer*) {
    if (!oCaps.bFragmentPrograms) return false;
    u32 index;
    // A listed identifier is answered without compiling: true for a real program, false for the
    // failure marker. An entry whose handle is 0 holds neither and goes on to be compiled, like an
    // identifier not found.
    if (oSpecialFragmentPrograms.SearchIndex(id, index) && oSpecialFragmentPrograms.GetValueAt(index).hHandle != 0)
        return oSpecialFragmentPrograms.GetValueAt(index).hHandle != kFailedProgram;
    const char* text = pProgramTexts ? pProgramTexts->GetSpecialFragmentProgramText(id)
                                     : GenSpecialFragmentProgramString_ARBFP(id);
    // An empty text is refused before compiling, unlike for special vertex programs, so such an
    // identifier logs no error and gets no failure marker.
    return text && text[0] && AddFragmentProgram_GL(oSpecialFragmentPrograms, id, text, true);
}

}  // namespace EngineCore
}  // namespace Velmora
