// The OpenGL draws of a device context: binding the vertex streams and programs, issuing the draw
// once or per instance (each inside its occlusion query when it has one), and unbinding again.
#include <cstdint>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"

namespace Velmora {
namespace EngineCore {

namespace {

typedef GFXDeviceContext::StreamSet Streams;

const u32 kNoSlot = 0xFFFFFFFFu;
const u32 kUnknownMaxIndex = 0xFFFFFFFFu;

// The GL vertex attribute of the streams read by vertex programs.
const GLuint kSkinWeightsAttribute = 1;
const GLuint kSkinIndicesAttribute = 5;
const GLuint kTangentAttribute = 6;

bool HasMultitexturing(const GFXDeviceContext& context) {
    return context.pDevice && context.pDevice->oCaps.bMultitexturing && glDriver.glClientActiveTextureARB;
}

// The units whose coordinates are bound: from unit 0 up to the first without a texture name.
u32 TexturedUnitCount(const GFXDeviceContext& context) {
    u32 limit = context.pDevice ? context.pDevice->oCaps.iMaxTextureUnits : 0;
    if (limit > GFXDeviceContext::kTextureUnitCount) limit = GFXDeviceContext::kTextureUnitCount;
    u32 count = 0;
    while (count < limit) {
        const u32* names = context.aTextureUnits[count].pTextureNames;
        if (!names || names[context.iContextIndex] == 0) break;
        ++count;
    }
    return count;
}

// The coordinate set a texture unit reads: a second vertex buffer's set goes first and pushes
// the others up one unit.
Streams::Stream CoordinatesOfUnit(const Streams& streams, u32 unit) {
    const bool second = streams.IsPresent(Streams::TexCoord2);
    switch (unit) {
        case 0:
            return second ? Streams::TexCoord2 : Streams::TexCoord0;
        case 1:
            if (second) return Streams::TexCoord0;
            return streams.IsPresent(Streams::TexCoord1) ? Streams::TexCoord1 : Streams::TexCoord0;
        case 2:
            if (second && streams.IsPresent(Streams::TexCoord1)) return Streams::TexCoord1;
            return Streams::TexCoord0;
        default:
            return Streams::TexCoord0;
    }
}

// Binds the stream's source and gives the address its GL pointer call takes; false for a stream
// without data.
bool BindStream(const GFXDeviceContext& context, Streams::Stream stream, const void*& address) {
    const Streams& streams = context.oStreams;
    // Positions always start at the range's first vertex.
    const bool addBase = stream == Streams::Position || (streams.iBaseOffsetStreams & (1u << stream));
    const uintptr_t base = addBase ? streams.iBaseOffset : 0;
    const uintptr_t offset = streams.aOffsets[stream] + base;
    if (const u32* names = streams.aBuffers[stream]) {
        if (!glDriver.glBindBufferARB) return false;
        glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, names[context.iContextIndex]);
        address = reinterpret_cast<const void*>(offset);
        return true;
    }
    if (!streams.aPointers[stream]) return false;
    if (glDriver.glBindBufferARB) glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    address = streams.aPointers[stream] + offset;
    return true;
}

void SetupAttribute(const GFXDeviceContext& context, Streams::Stream stream, GLuint attribute, GLenum type,
                    GLboolean normalised) {
    if (!glDriver.glVertexAttribPointerARB) return;
    const void* address = nullptr;
    if (!BindStream(context, stream, address)) return;
    glDriver.glVertexAttribPointerARB(attribute, 4, type, normalised,
                                      static_cast<GLsizei>(context.oStreams.aStrides[stream]), address);
    glDriver.glEnableVertexAttribArrayARB(attribute);
}

void SetupCoordinates(const GFXDeviceContext& context, Streams::Stream stream) {
    const void* address = nullptr;
    if (!BindStream(context, stream, address)) return;
    glDriver.glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(context.oStreams.aStrides[stream]), address);
    glDriver.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void CloseAttribute(const Streams& streams, Streams::Stream stream, GLuint attribute) {
    if (streams.IsPresent(stream) && glDriver.glDisableVertexAttribArrayARB)
        glDriver.glDisableVertexAttribArrayARB(attribute);
}

void CloseClientState(const Streams& streams, Streams::Stream stream, GLenum array) {
    if (streams.IsPresent(stream)) glDriver.glDisableClientState(array);
}

// Binds the program and uploads the constants written since the last upload.
void SetupProgram(GLenum target, GLuint name, float (*constants)[4], u32& firstSlot, u32& endSlot, u32* dirtySlots,
                  u32 dirtyWords) {
    glDriver.glEnable(target);
    glDriver.glBindProgramARB(target, name);
    if (glDriver.glProgramLocalParameters4fvEXT) {
        if (firstSlot != kNoSlot && endSlot > firstSlot)
            glDriver.glProgramLocalParameters4fvEXT(target, firstSlot, static_cast<GLsizei>(endSlot - firstSlot),
                                                    constants[firstSlot]);
    } else if (glDriver.glProgramLocalParameter4fvARB) {
        for (u32 slot = firstSlot; slot < endSlot; ++slot) {
            if (dirtySlots[slot / 32] & (1u << (slot % 32)))
                glDriver.glProgramLocalParameter4fvARB(target, slot, constants[slot]);
        }
    }
    firstSlot = kNoSlot;
    endSlot = 0;
    for (u32 i = 0; i < dirtyWords; ++i) dirtySlots[i] = 0;
}

// Issues the draw once, or once per instance with the instance's model matrix after the view
// matrix and, when given, its occlusion query around it; the next application then loads the
// model-view matrix again.
template <typename Draw>
void DrawInstances(GFXDeviceContext& context, const Draw& draw) {
    if (context.iInstanceCount == 0) {
        draw();
        return;
    }
    const bool queries = context.pInstanceQueries && context.pDevice && context.pDevice->oCaps.bOcclusionQueries;
    for (u32 i = 0; i < context.iInstanceCount; ++i) {
        if (context.pInstanceMatrices) {
            glDriver.glMatrixMode(GL_MODELVIEW);
            glDriver.glLoadMatrixf(context.mView.m);
            glDriver.glMultMatrixf(context.pInstanceMatrices[i].m);
        }
        if (queries) glDriver.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, context.pInstanceQueries[i]);
        draw();
        if (queries) glDriver.glEndQueryARB(GL_SAMPLES_PASSED_ARB);
    }
    if (context.pInstanceMatrices) context.oSent.bModelView = false;
}

}  // namespace

void GFXDeviceContext::SetupStreams_GL() {
    const StreamSet& s = oStreams;
    SetupAttribute(*this, StreamSet::SkinWeights, kSkinWeightsAttribute, GL_UNSIGNED_BYTE, GL_TRUE);

    const void* address = nullptr;
    if (BindStream(*this, StreamSet::Normal, address)) {
        glDriver.glNormalPointer(GL_FLOAT, static_cast<GLsizei>(s.aStrides[StreamSet::Normal]), address);
        glDriver.glEnableClientState(GL_NORMAL_ARRAY);
    }
    SetupAttribute(*this, StreamSet::Tangent, kTangentAttribute, GL_FLOAT, GL_FALSE);

    if (HasMultitexturing(*this)) {
        const u32 units = TexturedUnitCount(*this);
        for (u32 unit = 0; unit < units; ++unit) {
            glDriver.glClientActiveTextureARB(GL_TEXTURE0 + unit);
            SetupCoordinates(*this, CoordinatesOfUnit(s, unit));
        }
    } else {
        SetupCoordinates(*this, StreamSet::TexCoord0);
    }

    SetupAttribute(*this, StreamSet::SkinIndices, kSkinIndicesAttribute, GL_UNSIGNED_BYTE, GL_FALSE);
    if (BindStream(*this, StreamSet::Color, address)) {
        glDriver.glColorPointer(4, GL_UNSIGNED_BYTE, static_cast<GLsizei>(s.aStrides[StreamSet::Color]), address);
        glDriver.glEnableClientState(GL_COLOR_ARRAY);
    }
    if (BindStream(*this, StreamSet::Position, address)) {
        glDriver.glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(s.aStrides[StreamSet::Position]), address);
        glDriver.glEnableClientState(GL_VERTEX_ARRAY);
    }
}

void GFXDeviceContext::CloseStreams_GL() {
    const StreamSet& s = oStreams;
    // A draw from a colour array leaves the current colour undefined.
    if (s.IsPresent(StreamSet::Color)) oSent.bCurrentColor = false;
    CloseAttribute(s, StreamSet::SkinWeights, kSkinWeightsAttribute);
    CloseClientState(s, StreamSet::Normal, GL_NORMAL_ARRAY);
    CloseAttribute(s, StreamSet::Tangent, kTangentAttribute);
    if (HasMultitexturing(*this)) {
        const u32 units = TexturedUnitCount(*this);
        for (u32 unit = 0; unit < units; ++unit) {
            glDriver.glClientActiveTextureARB(GL_TEXTURE0 + unit);
            glDriver.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    } else {
        glDriver.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    CloseAttribute(s, StreamSet::SkinIndices, kSkinIndicesAttribute);
    CloseClientState(s, StreamSet::Color, GL_COLOR_ARRAY);
    if (glDriver.glBindBufferARB) glDriver.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    CloseClientState(s, StreamSet::Position, GL_VERTEX_ARRAY);
}

void GFXDeviceContext::SetupShaders_GL() {
    if (!glDriver.glBindProgramARB) return;
    if (pVertexProgram)
        SetupProgram(GL_VERTEX_PROGRAM_ARB, pVertexProgram[iContextIndex], aVPConstants, iVPFirstDirtySlot,
                     iVPEndDirtySlot, aVPDirtySlots, kConstantSlotCount / 32);
    if (pFragmentProgram)
        SetupProgram(GL_FRAGMENT_PROGRAM_ARB, pFragmentProgram[iContextIndex], aFPConstants, iFPFirstDirtySlot,
                     iFPEndDirtySlot, aFPDirtySlots, kConstantSlotCount / 32);
}

void GFXDeviceContext::CloseShaders_GL() {
    if (!glDriver.glBindProgramARB) return;
    if (pFragmentProgram) {
        glDriver.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDriver.glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
    if (pVertexProgram) {
        glDriver.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glDriver.glDisable(GL_VERTEX_PROGRAM_ARB);
    }
}

void GFXDeviceContext::DrawElements_GL(u32 mode, u32 indexCount, u32 indexType, const void* indices, u32 minIndex,
                                       u32 maxIndex) {
    const GFXDeviceCaps* caps = pDevice ? &pDevice->oCaps : nullptr;
    const bool ranged = caps && indexType == GL_UNSIGNED_SHORT && caps->bRangedDrawing &&
                        glDriver.glDrawRangeElementsEXT && indexCount <= caps->iMaxElementsIndices &&
                        maxIndex != kUnknownMaxIndex && maxIndex >= minIndex &&
                        maxIndex - minIndex <= caps->iMaxElementsVertices;
    if (ranged)
        glDriver.glDrawRangeElementsEXT(mode, minIndex, maxIndex, static_cast<GLsizei>(indexCount), indexType, indices);
    else
        glDriver.glDrawElements(mode, static_cast<GLsizei>(indexCount), indexType, indices);
}

void GFXDeviceContext::DrawIndexedPrimitiveBuffer_GL(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType,
                                                     const u32* indexBuffer, u32 minIndex, u32 maxIndex) {
    // Without an element buffer the offset would be read as a client address.
    if (!indexBuffer || !glDriver.glBindBufferARB) return;
    SetupStreams_GL();
    SetupShaders_GL();
    glDriver.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer[iContextIndex]);
    const void* indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset));
    DrawInstances(*this, [&] { DrawElements_GL(mode, indexCount, indexType, indices, minIndex, maxIndex); });
    glDriver.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    CloseShaders_GL();
    CloseStreams_GL();
}

void GFXDeviceContext::DrawIndexedPrimitivePointer_GL(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType,
                                                      const void* indices, u32 minIndex, u32 maxIndex) {
    if (!indices) return;
    SetupStreams_GL();
    SetupShaders_GL();
    const void* first = static_cast<const u8*>(indices) + indexOffset;
    DrawInstances(*this, [&] { DrawElements_GL(mode, indexCount, indexType, first, minIndex, maxIndex); });
    CloseShaders_GL();
    CloseStreams_GL();
}

void GFXDeviceContext::DrawPrimitive_GL(u32 mode, u32 firstVertex, u32 vertexCount) {
    SetupStreams_GL();
    SetupShaders_GL();
    DrawInstances(*this, [&] {
        glDriver.glDrawArrays(mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
    });
    CloseShaders_GL();
    CloseStreams_GL();
}

}  // namespace EngineCore
}  // namespace Velmora
