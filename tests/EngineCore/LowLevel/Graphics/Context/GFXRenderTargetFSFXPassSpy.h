// What the effect chain tests watch on llvmpipe: every copy of the frame into a texture, clear and
// quad drawn, with the frame buffer it went to and the special fragment program that drew it, the
// calls passed on to the driver.
#pragma once

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace EngineCore {
namespace FSFXTest {

// The fragment programs of the passes, by number.
enum PassProgram : u64 {
    kProgramMonochrome = 1,
    kProgramContrast = 2,
    kProgramByPass = 6,
    kProgramGlow = 8,
    kProgramDistortion = 11,
    kProgramDistortionMap = 12,
    kProgramColor = 41,
    kProgramCopy = 60,
    kProgramGamma = 61,
    kProgramMonochromeMix = 66,
    kProgramGrading = 77,
    kProgramGradingMix = 78,
    kProgramLensWarp = 101
};

// While one of these lives, seven entries of the global glDriver table point at its static
// functions. Each of them notes the call, then passes it to the entry saved in the constructor.
// Binds only update the state held here; copies, clears and draws append an event stamped with
// that state. Only one may live at a time: the functions find it through pSpy, which the
// destructor sets to null.
class PassSpy {
public:
    enum Kind : char { kCopy = 'c', kClear = 'x', kDraw = 'd' };
    struct Event {
        Kind eKind;
        // The GL frame buffer bound (0 the window).
        u32 iFramebuffer;
        // The special fragment program's number without its texture variant bits; 0 without one.
        u64 iProgram;
        // Comparing every field lets a test check a whole run with one EXPECT_EQ on vectors, so a
        // missing, extra or reordered event fails.
        bool operator==(const Event& o) const {
            return eKind == o.eKind && iFramebuffer == o.iFramebuffer && iProgram == o.iProgram;
        }
    };

    explicit PassSpy(const GFXDevice& device) : oDevice(device) {
        // Set before the table is changed, since the static functions go through this pointer.
        pSpy = this;
        pBindFramebuffer = glDriver.glBindFramebufferEXT;
        pBindProgram = glDriver.glBindProgramARB;
        pCopy = glDriver.glCopyTexSubImage2D;
        pCopyWhole = glDriver.glCopyTexImage2D;
        pClear = glDriver.glClear;
        pDrawArrays = glDriver.glDrawArrays;
        pDrawElements = glDriver.glDrawElements;
        // The originals are all saved by now; saving after replacing would make a function forward
        // to itself.
        glDriver.glBindFramebufferEXT = &BindFramebuffer;
        glDriver.glBindProgramARB = &BindProgram;
        glDriver.glCopyTexSubImage2D = &Copy;
        glDriver.glCopyTexImage2D = &CopyWhole;
        glDriver.glClear = &Clear;
        glDriver.glDrawArrays = &DrawArrays;
        glDriver.glDrawElements = &DrawElements;
        // A test may already be off screen when the spy is made. Without this query, events before
        // the next bind would be put down to the window.
        GLint bound = 0;
        glDriver.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        iFramebuffer = u32(bound);
    }
    ~PassSpy() {
        // The table is restored before pSpy is cleared, so no replaced entry is left to use a null
        // pointer.
        glDriver.glBindFramebufferEXT = pBindFramebuffer;
        glDriver.glBindProgramARB = pBindProgram;
        glDriver.glCopyTexSubImage2D = pCopy;
        glDriver.glCopyTexImage2D = pCopyWhole;
        glDriver.glClear = pClear;
        glDriver.glDrawArrays = pDrawArrays;
        glDriver.glDrawElements = pDrawElements;
        pSpy = nullptr;
    }
    // A copy's destructor would restore the table and clear pSpy while the first spy still
    // watches.
    PassSpy(const PassSpy&) = delete;
    PassSpy& operator=(const PassSpy&) = delete;

    // The GL name of one of the target's frame buffers or objects.
    static u32 Name(GFXHardwareHandle handle) { return handle ? GFXDeviceGL_GetGLName(handle) : 0; }

    std::vector<Event> aEvents;
    // The draws only.
    static std::vector<Event> Draws(const std::vector<Event>& events) {
        std::vector<Event> draws;
        for (const Event& e : events)
            if (e.eKind == kDraw) draws.push_back(e);
        return draws;
    }
    std::vector<Event> Draws() const { return Draws(aEvents); }
    int Count(Kind kind) const {
        int n = 0;
        for (const Event& e : aEvents) n += e.eKind == kind;
        return n;
    }

private:
    // Turns the bound GL name back into a pass number by searching the device's cache for the
    // program with that name. The low 16 bits of its key are the number: a key of 0x1004D gives
    // 77, kProgramGrading.
    u64 ProgramNumber() const {
        if (!bFragmentProgram || iProgramName == 0) return 0;
        const GFXDevice::FragmentProgramCache& cache = oDevice.oSpecialFragmentPrograms;
        for (u32 i = 0; i < cache.GetCount(); ++i) {
            const GFXHardwareHandle handle = cache.GetValueAt(i).hHandle;
            // Entries that hold 0 or kFailedProgram have no GL object, so they are passed over
            // before a name is asked for.
            if (handle && handle != GFXDevice::kFailedProgram && GFXDeviceGL_GetGLName(handle) == iProgramName)
                return cache.GetKeyAt(i) & 0xFFFFu;
        }
        // A bound program that is not in the cache gets all bits set, which equals neither 0 nor
        // any 16-bit number and so matches no expected pass.
        return ~u64(0);
    }
    // The program is looked up at the moment of the draw. Copies and clears store 0 whatever is
    // bound, so expected events for them need no program.
    void Add(Kind kind) { aEvents.push_back({kind, iFramebuffer, kind == kDraw ? ProgramNumber() : 0}); }

    static void BindFramebuffer(GLenum target, GLuint name) {
        // The target is not looked at: the last name bound counts, for drawing and reading alike.
        pSpy->iFramebuffer = name;
        pSpy->pBindFramebuffer(target, name);
    }
    static void BindProgram(GLenum target, GLuint name) {
        // Vertex programs are bound through the same entry point and must not replace the fragment
        // program noted here.
        if (target == GL_FRAGMENT_PROGRAM_ARB) {
            pSpy->iProgramName = name;
            pSpy->bFragmentProgram = name != 0;
        }
        pSpy->pBindProgram(target, name);
    }
    static void Copy(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                     GLsizei height) {
        pSpy->Add(kCopy);
        pSpy->pCopy(target, level, xoffset, yoffset, x, y, width, height);
    }
    static void CopyWhole(GLenum target, GLint level, GLenum format, GLint x, GLint y, GLsizei width, GLsizei height,
                          GLint border) {
        // Both copy entry points count as kCopy, so a test need not know whether the texture was
        // defined or only updated.
        pSpy->Add(kCopy);
        pSpy->pCopyWhole(target, level, format, x, y, width, height, border);
    }
    static void Clear(GLbitfield mask) {
        pSpy->Add(kClear);
        pSpy->pClear(mask);
    }
    static void DrawArrays(GLenum mode, GLint first, GLsizei count) {
        pSpy->Add(kDraw);
        pSpy->pDrawArrays(mode, first, count);
    }
    static void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        pSpy->Add(kDraw);
        pSpy->pDrawElements(mode, count, type, indices);
    }

    // Held by reference and searched at each draw, so the device must outlive the spy.
    const GFXDevice& oDevice;
    u32 iFramebuffer = 0;
    u32 iProgramName = 0;
    bool bFragmentProgram = false;
    static inline PassSpy* pSpy = nullptr;
    decltype(glDriver.glBindFramebufferEXT) pBindFramebuffer;
    decltype(glDriver.glBindProgramARB) pBindProgram;
    decltype(glDriver.glCopyTexSubImage2D) pCopy;
    decltype(glDriver.glCopyTexImage2D) pCopyWhole;
    decltype(glDriver.glClear) pClear;
    decltype(glDriver.glDrawArrays) pDrawArrays;
    decltype(glDriver.glDrawElements) pDrawElements;
};

}  // namespace FSFXTest
}  // namespace EngineCore
}  // namespace Velmora
