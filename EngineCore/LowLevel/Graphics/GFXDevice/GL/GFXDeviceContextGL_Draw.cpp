// The OpenGL draws of a device context: binding the vertex streams and programs where they differ
// from what the last draws left bound, and issuing the draw once or per instance (each inside its
// occlusion query when it has one). A draw leaves its bindings in place for the next; closing the
// streams and programs takes them all away at the end of a scene or a full-screen pass.
#include <cstdint>
#include <cstring>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_DrawReadCheck.h"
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

typedef GFXSentBindings Bindings;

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

// Where an array reads from: the buffer (0 for client memory), the address its pointer call
// takes and the stride.
struct ArraySource {
    u32 iBuffer;
    const void* pAddress;
    u32 iStride;
};

// The source of the stream; false for a stream without data.
bool SourceOf(const GFXDeviceContext& context, Streams::Stream stream, ArraySource& source) {
    const Streams& streams = context.oStreams;
    // Positions always start at the range's first vertex.
    const bool addBase = stream == Streams::Position || (streams.iBaseOffsetStreams & (1u << stream));
    const uintptr_t base = addBase ? streams.iBaseOffset : 0;
    const uintptr_t offset = streams.aOffsets[stream] + base;
    source.iStride = streams.aStrides[stream];
    if (const u32* names = streams.aBuffers[stream]) {
        if (!glDriver.glBindBufferARB) return false;
        source.iBuffer = names[context.iContextIndex];
        source.pAddress = reinterpret_cast<const void*>(offset);
        return true;
    }
    if (!streams.aPointers[stream]) return false;
    source.iBuffer = 0;
    source.pAddress = streams.aPointers[stream] + offset;
    return true;
}

// The GL array, or the vertex program attribute, behind an array of the record.
GLenum ClientStateOf(Bindings::ArrayKind kind) {
    switch (kind) {
        case Bindings::kArrayVertex:
            return GL_VERTEX_ARRAY;
        case Bindings::kArrayNormal:
            return GL_NORMAL_ARRAY;
        case Bindings::kArrayColor:
            return GL_COLOR_ARRAY;
        default:
            return GL_TEXTURE_COORD_ARRAY;
    }
}

bool IsAttribute(Bindings::ArrayKind kind) { return kind >= Bindings::kArraySkinWeights; }

GLuint AttributeOf(Bindings::ArrayKind kind) {
    return kind == Bindings::kArraySkinWeights   ? kSkinWeightsAttribute
           : kind == Bindings::kArraySkinIndices ? kSkinIndicesAttribute
                                                 : kTangentAttribute;
}

void SendPointer(Bindings::ArrayKind kind, const ArraySource& source) {
    const GLsizei stride = static_cast<GLsizei>(source.iStride);
    switch (kind) {
        case Bindings::kArrayVertex:
            glDriver.glVertexPointer(3, GL_FLOAT, stride, source.pAddress);
            return;
        case Bindings::kArrayNormal:
            glDriver.glNormalPointer(GL_FLOAT, stride, source.pAddress);
            return;
        case Bindings::kArrayColor:
            glDriver.glColorPointer(4, GL_UNSIGNED_BYTE, stride, source.pAddress);
            return;
        case Bindings::kArraySkinWeights:
            glDriver.glVertexAttribPointerARB(kSkinWeightsAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                              source.pAddress);
            return;
        case Bindings::kArraySkinIndices:
            glDriver.glVertexAttribPointerARB(kSkinIndicesAttribute, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                                              source.pAddress);
            return;
        case Bindings::kArrayTangent:
            glDriver.glVertexAttribPointerARB(kTangentAttribute, 4, GL_FLOAT, GL_FALSE, stride, source.pAddress);
            return;
        default:
            glDriver.glTexCoordPointer(2, GL_FLOAT, stride, source.pAddress);
            return;
    }
}

void SendEnabled(Bindings::ArrayKind kind, bool enabled) {
    if (IsAttribute(kind)) {
        if (enabled)
            glDriver.glEnableVertexAttribArrayARB(AttributeOf(kind));
        else
            glDriver.glDisableVertexAttribArrayARB(AttributeOf(kind));
    } else if (enabled) {
        glDriver.glEnableClientState(ClientStateOf(kind));
    } else {
        glDriver.glDisableClientState(ClientStateOf(kind));
    }
}

// Whether a pending slot holds a value the program does not have.
bool DiffersFromSent(const Bindings::ProgramConstants& sent, const float (*constants)[4], u32 slot) {
    if (!(sent.aKnown[slot / 32] & (1u << (slot % 32)))) return true;
    return std::memcmp(sent.aValues[slot], constants[slot], sizeof(sent.aValues[slot])) != 0;
}

void RecordSent(Bindings::ProgramConstants& sent, const float (*constants)[4], u32 slot) {
    std::memcpy(sent.aValues[slot], constants[slot], sizeof(sent.aValues[slot]));
    sent.aKnown[slot / 32] |= 1u << (slot % 32);
}

// Sends the bound program those of its pending constants whose values it does not hold yet (the
// whole range at once where the driver takes ranges), then marks none pending.
void SendConstants(Bindings::ProgramConstants& sent, GLenum target, u32 program, const float (*constants)[4],
                   u32& firstSlot, u32& endSlot, u32* dirtySlots) {
    if (sent.iProgram != program) {
        sent.Forget();
        sent.iProgram = program;
    }
    const auto pending = [&](u32 slot) { return (dirtySlots[slot / 32] & (1u << (slot % 32))) != 0; };
    if (glDriver.glProgramLocalParameters4fvEXT) {
        bool differs = false;
        for (u32 slot = firstSlot; slot < endSlot && !differs; ++slot)
            differs = pending(slot) && DiffersFromSent(sent, constants, slot);
        if (differs) {
            glDriver.glProgramLocalParameters4fvEXT(target, firstSlot, static_cast<GLsizei>(endSlot - firstSlot),
                                                    constants[firstSlot]);
            for (u32 slot = firstSlot; slot < endSlot; ++slot) RecordSent(sent, constants, slot);
        }
    } else if (glDriver.glProgramLocalParameter4fvARB) {
        for (u32 slot = firstSlot; slot < endSlot; ++slot) {
            if (!pending(slot) || !DiffersFromSent(sent, constants, slot)) continue;
            glDriver.glProgramLocalParameter4fvARB(target, slot, constants[slot]);
            RecordSent(sent, constants, slot);
        }
    }
    firstSlot = kNoSlot;
    endSlot = 0;
    for (u32 i = 0; i < GFXDeviceContext::kConstantSlotCount / 32; ++i) dirtySlots[i] = 0;
}

// Makes the array read from the source, or turns it off without one, sending only what differs
// from the record. Coordinate arrays of a multitexturing device select their client unit first
// (unit kUnknown: none to select).
void SetArray(GFXDeviceContext& context, Bindings::ArrayKind kind, const ArraySource* source, u32 unit) {
    Bindings::ClientArray& record = context.oSent.oBindings.aArrays[kind];
    const bool coordinates = unit != Bindings::kUnknown;
    if (!source) {
        if (record.eEnabled == 0) return;
        if (coordinates) context.SetClientUnit_GL(unit);
        SendEnabled(kind, false);
        record.eEnabled = 0;
        return;
    }
    const bool samePointer =
        record.iBuffer == source->iBuffer && record.pAddress == source->pAddress && record.iStride == source->iStride;
    if (samePointer && record.eEnabled == 1) return;
    if (coordinates) context.SetClientUnit_GL(unit);
    if (!samePointer) {
        context.BindBuffer_GL(GL_ARRAY_BUFFER_ARB, source->iBuffer);
        SendPointer(kind, *source);
        record.iBuffer = source->iBuffer;
        record.pAddress = source->pAddress;
        record.iStride = source->iStride;
    }
    if (record.eEnabled != 1) {
        SendEnabled(kind, true);
        record.eEnabled = 1;
    }
}

// Turns the program stage on with the program bound and its pending constants sent, or off
// without a program; only what differs from the record is sent.
void SetupStage(GFXDeviceContext& context, Bindings::ProgramStage stage, GLenum target, const u32* program,
                float (*constants)[4], u32& firstSlot, u32& endSlot, u32* dirtySlots) {
    Bindings::Program& record = context.oSent.oBindings.aPrograms[stage];
    if (!program) {
        if (record.eEnabled == 0) return;
        glDriver.glDisable(target);
        record.eEnabled = 0;
        return;
    }
    if (record.eEnabled != 1) {
        glDriver.glEnable(target);
        record.eEnabled = 1;
    }
    const u32 name = program[context.iContextIndex];
    context.BindProgram_GL(target, name);
    SendConstants(context.oSent.oBindings.aConstants[stage], target, name, constants, firstSlot, endSlot, dirtySlots);
}

// Turns the program stage off with no program bound, where the record does not show it so.
void CloseStage(GFXDeviceContext& context, Bindings::ProgramStage stage, GLenum target) {
    Bindings::Program& record = context.oSent.oBindings.aPrograms[stage];
    context.BindProgram_GL(target, 0);
    if (record.eEnabled == 0) return;
    glDriver.glDisable(target);
    record.eEnabled = 0;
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
            context.SetMatrixMode_GL(GL_MODELVIEW);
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
    // A draw from a colour array leaves the current colour undefined.
    if (oStreams.IsPresent(StreamSet::Color)) oSent.bCurrentColor = false;
    ArraySource source;
    const auto from = [&](StreamSet::Stream stream) { return SourceOf(*this, stream, source) ? &source : nullptr; };
    const bool attributes = glDriver.glVertexAttribPointerARB && glDriver.glEnableVertexAttribArrayARB &&
                            glDriver.glDisableVertexAttribArrayARB;
    const u32 none = Bindings::kUnknown;
    if (attributes) SetArray(*this, Bindings::kArraySkinWeights, from(StreamSet::SkinWeights), none);
    SetArray(*this, Bindings::kArrayNormal, from(StreamSet::Normal), none);
    if (attributes) SetArray(*this, Bindings::kArrayTangent, from(StreamSet::Tangent), none);
    if (HasMultitexturing(*this)) {
        const u32 textured = TexturedUnitCount(*this);
        const u32 limit = pDevice->oCaps.iMaxTextureUnits;
        const u32 units = limit < Bindings::kUnitCount ? limit : Bindings::kUnitCount;
        for (u32 unit = 0; unit < units; ++unit) {
            const ArraySource* coordinates = unit < textured ? from(CoordinatesOfUnit(oStreams, unit)) : nullptr;
            SetArray(*this, Bindings::TexCoordArray(unit), coordinates, unit);
        }
    } else {
        SetArray(*this, Bindings::TexCoordArray(0), from(StreamSet::TexCoord0), none);
    }
    if (attributes) SetArray(*this, Bindings::kArraySkinIndices, from(StreamSet::SkinIndices), none);
    SetArray(*this, Bindings::kArrayColor, from(StreamSet::Color), none);
    SetArray(*this, Bindings::kArrayVertex, from(StreamSet::Position), none);
}

void GFXDeviceContext::SetupShaders_GL() {
    if (!glDriver.glBindProgramARB) return;
    SetupStage(*this, Bindings::kVertexStage, GL_VERTEX_PROGRAM_ARB, pVertexProgram, aVPConstants, iVPFirstDirtySlot,
               iVPEndDirtySlot, aVPDirtySlots);
    SetupStage(*this, Bindings::kFragmentStage, GL_FRAGMENT_PROGRAM_ARB, pFragmentProgram, aFPConstants,
               iFPFirstDirtySlot, iFPEndDirtySlot, aFPDirtySlots);
}

void GFXDeviceContext::CloseShaders_GL() {
    if (!glDriver.glBindProgramARB || !pDevice) return;
    if (pDevice->oCaps.bFragmentPrograms) CloseStage(*this, Bindings::kFragmentStage, GL_FRAGMENT_PROGRAM_ARB);
    if (pDevice->oCaps.bVertexPrograms) CloseStage(*this, Bindings::kVertexStage, GL_VERTEX_PROGRAM_ARB);
}

void GFXDeviceContext::CloseStreams_GL() {
    const u32 none = Bindings::kUnknown;
    if (glDriver.glDisableVertexAttribArrayARB) {
        SetArray(*this, Bindings::kArraySkinWeights, nullptr, none);
        SetArray(*this, Bindings::kArraySkinIndices, nullptr, none);
        SetArray(*this, Bindings::kArrayTangent, nullptr, none);
    }
    SetArray(*this, Bindings::kArrayNormal, nullptr, none);
    SetArray(*this, Bindings::kArrayColor, nullptr, none);
    SetArray(*this, Bindings::kArrayVertex, nullptr, none);
    if (HasMultitexturing(*this)) {
        // From the last unit down, so that the first is the active one at the end.
        const u32 limit = pDevice->oCaps.iMaxTextureUnits;
        for (u32 unit = limit < Bindings::kUnitCount ? limit : Bindings::kUnitCount; unit-- > 0;)
            SetArray(*this, Bindings::TexCoordArray(unit), nullptr, unit);
        SetClientUnit_GL(0);
    } else {
        SetArray(*this, Bindings::TexCoordArray(0), nullptr, none);
    }
    BindBuffer_GL(GL_ARRAY_BUFFER_ARB, 0);
    BindBuffer_GL(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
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
    BindBuffer_GL(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer[iContextIndex]);
    const void* indices = reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset));
    GFXDeviceGL_CheckIndexedDrawReads(indexCount, indexType, indices, minIndex, maxIndex);
    DrawInstances(*this, [&] { DrawElements_GL(mode, indexCount, indexType, indices, minIndex, maxIndex); });
}

void GFXDeviceContext::DrawIndexedPrimitivePointer_GL(u32 mode, u32 indexOffset, u32 indexCount, u32 indexType,
                                                      const void* indices, u32 minIndex, u32 maxIndex) {
    if (!indices) return;
    SetupStreams_GL();
    SetupShaders_GL();
    // Client indices are read with no element buffer bound.
    BindBuffer_GL(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    const void* first = static_cast<const u8*>(indices) + indexOffset;
    GFXDeviceGL_CheckIndexedDrawReads(indexCount, indexType, first, minIndex, maxIndex);
    DrawInstances(*this, [&] { DrawElements_GL(mode, indexCount, indexType, first, minIndex, maxIndex); });
}

void GFXDeviceContext::DrawPrimitive_GL(u32 mode, u32 firstVertex, u32 vertexCount) {
    SetupStreams_GL();
    SetupShaders_GL();
    if (vertexCount > 0) GFXDeviceGL_CheckDrawReads(firstVertex, firstVertex + vertexCount - 1);
    DrawInstances(*this, [&] {
        glDriver.glDrawArrays(mode, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
    });
}

}  // namespace EngineCore
}  // namespace Velmora
