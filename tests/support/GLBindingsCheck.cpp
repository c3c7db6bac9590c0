// The device context's recorded vertex bindings against the driver's own queries.
#include "tests/support/GLBindingsCheck.h"

#include <sstream>
#include <string>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/support/RecordingGLDriver.h"

namespace Velmora {
namespace Test {

namespace {

using EngineCore::GFXDeviceContext;
using EngineCore::GFXSentBindings;
using EngineCore::glDriver;
using EngineCore::u32;
typedef GFXSentBindings Bindings;

// The generic vertex attributes of the program arrays.
const u32 kSkinWeightsAttribute = 1;
const u32 kSkinIndicesAttribute = 5;
const u32 kTangentAttribute = 6;

// The queries the engine itself never makes, looked up on the current context.
struct Queries {
    typedef void (*GetPointerv)(GLenum, void**);
    typedef void (*GetVertexAttribiv)(GLuint, GLenum, GLint*);
    typedef void (*GetVertexAttribPointerv)(GLuint, GLenum, void**);

    // The lookups run when a Queries object is made, so the GL context to be checked must already
    // be current. A function that is not found stays null, and the readers test for that before
    // calling.
    GetPointerv pGetPointerv = reinterpret_cast<GetPointerv>(Platform::Linux::GetGLProcAddress("glGetPointerv"));
    GetVertexAttribiv pGetAttribiv =
        reinterpret_cast<GetVertexAttribiv>(Platform::Linux::GetGLProcAddress("glGetVertexAttribivARB"));
    GetVertexAttribPointerv pGetAttribPointerv =
        reinterpret_cast<GetVertexAttribPointerv>(Platform::Linux::GetGLProcAddress("glGetVertexAttribPointervARB"));
};

GLint Integer(GLenum name) {
    // GL leaves the value untouched when it rejects a query, so a name the driver does not know
    // reads as 0.
    GLint value = 0;
    glDriver.glGetIntegerv(name, &value);
    return value;
}

// What the driver holds of one array: its enable, its buffer and its address.
struct DriverArray {
    // Stays false for an array that could not be read, such as a texture unit the driver lacks;
    // the comparison then passes over it instead of taking the defaults below for the driver's
    // state.
    bool bKnown = false;
    bool bEnabled = false;
    u32 iBuffer = 0;
    // With a buffer bound this is a byte offset into that buffer, otherwise a client memory
    // address.
    const void* pAddress = nullptr;
};

// Reads one fixed-function array through three separate queries: the enable, the buffer binding
// and the pointer. For texture coordinates GL answers all three for the active client texture
// unit, so the caller must select the unit first.
DriverArray ReadFixedArray(const Queries& queries, GLenum array, GLenum bufferBinding, GLenum pointer) {
    DriverArray read;
    read.bKnown = true;
    read.bEnabled = glDriver.glIsEnabled(array) == GL_TRUE;
    read.iBuffer = u32(Integer(bufferBinding));
    void* address = nullptr;
    if (queries.pGetPointerv) queries.pGetPointerv(pointer, &address);
    read.pAddress = address;
    return read;
}

DriverArray ReadAttributeArray(const Queries& queries, u32 attribute) {
    DriverArray read;
    // Without the attribute query the result keeps bKnown false, and the array is left out of the
    // comparison.
    if (!queries.pGetAttribiv) return read;
    GLint enabled = 0, buffer = 0;
    queries.pGetAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
    queries.pGetAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING_ARB, &buffer);
    void* address = nullptr;
    if (queries.pGetAttribPointerv) queries.pGetAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER_ARB, &address);
    read.bKnown = true;
    read.bEnabled = enabled != 0;
    read.iBuffer = u32(buffer);
    read.pAddress = address;
    return read;
}

// Each array of the record, read from the driver; the client texture unit comes back as it was.
void ReadArrays(DriverArray (&arrays)[Bindings::kArrayCount]) {
    const Queries queries;
    arrays[Bindings::kArrayVertex] =
        ReadFixedArray(queries, GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_BUFFER_BINDING_ARB, GL_VERTEX_ARRAY_POINTER);
    arrays[Bindings::kArrayNormal] =
        ReadFixedArray(queries, GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_BUFFER_BINDING_ARB, GL_NORMAL_ARRAY_POINTER);
    arrays[Bindings::kArrayColor] =
        ReadFixedArray(queries, GL_COLOR_ARRAY, GL_COLOR_ARRAY_BUFFER_BINDING_ARB, GL_COLOR_ARRAY_POINTER);
    // Without the multitexture entry point there is only unit 0, and it is read without selecting
    // anything.
    u32 units = 1;
    if (glDriver.glClientActiveTextureARB) {
        units = u32(Integer(GL_MAX_TEXTURE_COORDS_ARB));
        // The clamp keeps the loop within the record's texture slots when the driver offers more
        // units. When it offers fewer, say 4, the slots of units 4 to 7 are never filled and stay
        // unknown.
        if (units > Bindings::kUnitCount) units = Bindings::kUnitCount;
    }
    // Taken before the loop, which changes the selection, and put back after it: a check that left
    // another unit selected would itself make the driver differ from the record. Without the entry
    // point the value is not used.
    const GLint active = glDriver.glClientActiveTextureARB ? Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB) : GL_TEXTURE0;
    for (u32 unit = 0; unit < units; ++unit) {
        if (glDriver.glClientActiveTextureARB) glDriver.glClientActiveTextureARB(GL_TEXTURE0 + unit);
        arrays[Bindings::kArrayTexCoord0 + unit] = ReadFixedArray(
            queries, GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING_ARB, GL_TEXTURE_COORD_ARRAY_POINTER);
    }
    if (glDriver.glClientActiveTextureARB) glDriver.glClientActiveTextureARB(GLenum(active));
    arrays[Bindings::kArraySkinWeights] = ReadAttributeArray(queries, kSkinWeightsAttribute);
    arrays[Bindings::kArraySkinIndices] = ReadAttributeArray(queries, kSkinIndicesAttribute);
    arrays[Bindings::kArrayTangent] = ReadAttributeArray(queries, kTangentAttribute);
}

const char* ArrayName(u32 array) {
    // The order has to follow the array indices of the record, because the comparison uses one
    // index for the record, the driver's answer and the name.
    static const char* const kNames[Bindings::kArrayCount] = {
        "vertex",         "normal",         "color",          "texture unit 0", "texture unit 1",
        "texture unit 2", "texture unit 3", "texture unit 4", "texture unit 5", "texture unit 6",
        "texture unit 7", "skin weights",   "skin indices",   "tangent"};
    return kNames[array];
}

}  // namespace

::testing::AssertionResult DriverHoldsVertexBindings(const Bindings& bindings) {
    std::ostringstream differences;
    const auto buffer = [&](const char* what, u32 recorded, GLenum binding) {
        const u32 held = u32(Integer(binding));
        // A recorded value of kUnknown makes no claim about the driver, so whatever is bound
        // passes.
        if (recorded != Bindings::kUnknown && recorded != held)
            differences << what << " buffer " << held << " bound, " << recorded << " recorded; ";
    };
    buffer("array", bindings.iArrayBuffer, GL_ARRAY_BUFFER_BINDING_ARB);
    buffer("element", bindings.iElementBuffer, GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB);
    if (glDriver.glClientActiveTextureARB && bindings.iClientUnit != Bindings::kUnknown) {
        // GL answers with an enum while the record holds a plain index: GL_TEXTURE0 + 3 becomes 3.
        const u32 held = u32(Integer(GL_CLIENT_ACTIVE_TEXTURE_ARB)) - GL_TEXTURE0;
        if (held != bindings.iClientUnit)
            differences << "client texture unit " << held << " active, " << bindings.iClientUnit << " recorded; ";
    }

    DriverArray arrays[Bindings::kArrayCount];
    // Reads everything in one go before comparing, so the unit switching inside is over by the
    // time the differences are written.
    ReadArrays(arrays);
    for (u32 i = 0; i < Bindings::kArrayCount; ++i) {
        const Bindings::ClientArray& recorded = bindings.aArrays[i];
        const DriverArray& held = arrays[i];
        if (!held.bKnown || recorded.eEnabled == Bindings::kUnknown) continue;
        // The recorded enable has three states: kUnknown, skipped above, 1 for enabled, and
        // anything else for disabled. A mismatch is reported alone, with the driver's buffer and
        // address as a hint to which call left the array that way. Buffer and address are compared
        // only when both sides say enabled, since a draw does not read a disabled array and its
        // old pointer is harmless.
        if (held.bEnabled != (recorded.eEnabled == 1)) {
            differences << ArrayName(i) << " array " << (held.bEnabled ? "enabled" : "disabled") << " (buffer "
                        << held.iBuffer << ", address " << held.pAddress << "), recorded "
                        << (recorded.eEnabled == 1 ? "enabled" : "disabled") << "; ";
        } else if (held.bEnabled && recorded.iBuffer != Bindings::kUnknown &&
                   (held.iBuffer != recorded.iBuffer || held.pAddress != recorded.pAddress)) {
            // Both parts are printed even if only one differs, because the address has a meaning
            // only together with its buffer: offset 0 in buffer 5 is not offset 0 in buffer 6.
            differences << ArrayName(i) << " array reads buffer " << held.iBuffer << " at " << held.pAddress
                        << ", recorded buffer " << recorded.iBuffer << " at " << recorded.pAddress << "; ";
        }
    }
    // Differences are gathered across all the comparisons rather than stopping at the first, so
    // one failure shows the whole mismatch; an empty text means that none was found.
    const std::string text = differences.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the driver's vertex bindings differ from the record: " << text;
}

::testing::AssertionResult DriverHoldsCurrentContextBindings() {
    // The conditions below run from left to right, so the context is tested for null before its GL
    // context is read. The two driver entry points are tested as well, because the comparison
    // calls them without a check of its own.
    const GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    if (GFXDeviceContext::eDeviceDriver != GFXDeviceContext::kDriverGL || !context || !context->pActiveGLContext ||
        RecordingGLDriver::GetCurrent() || !glDriver.glIsEnabled || !glDriver.glGetIntegerv)
        return ::testing::AssertionSuccess();
    return DriverHoldsVertexBindings(context->GetSentBindings());
}

}  // namespace Test
}  // namespace Velmora
