// What the driver was last given of the bindings a draw makes: the vertex and fragment programs
// (bound name, whether the stage is on, and the local parameters of the program last given
// some), the array and element buffers, the client texture unit, and each client array (enabled or
// not, and the buffer, address and stride its pointer call was given). A draw leaves its bindings
// in place; the next one sends only what differs from this record. The end of a scene or of a
// full-screen pass takes them away (the record shows it). A part set to kUnknown is sent whatever
// it holds.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXSentBindings {
    static constexpr u32 kUnknown = 0xFFFFFFFFu;
    static constexpr u32 kUnitCount = 8;
    static constexpr u32 kConstantSlotCount = 256;

    // The client arrays: the fixed-function ones (one of coordinates per texture unit), then the
    // vertex program attributes of skin weights (attribute 1), skin indices (5) and tangents (6).
    enum ArrayKind : u32 {
        kArrayVertex = 0,
        kArrayNormal,
        kArrayColor,
        kArrayTexCoord0,
        kArraySkinWeights = kArrayTexCoord0 + kUnitCount,
        kArraySkinIndices,
        kArrayTangent,
        kArrayCount
    };
    enum ProgramStage : u32 { kVertexStage = 0, kFragmentStage, kStageCount };

    struct ClientArray {
        // 1 enabled, 0 disabled, or kUnknown.
        u32 eEnabled;
        // The array buffer bound when the pointer was given (0: client memory), or kUnknown; the
        // address is an offset in that buffer, or a client address.
        u32 iBuffer;
        const void* pAddress;
        u32 iStride;
    };
    struct Program {
        // 1 on, 0 off, or kUnknown.
        u32 eEnabled;
        // The program bound to the stage's target, or kUnknown.
        u32 iName;
    };

    // The local parameters one program of the stage holds: the slots whose values are known (one
    // bit each) and their values. Only those of program iProgram are kept (kUnknown: none).
    struct ProgramConstants {
        u32 iProgram;
        u32 aKnown[kConstantSlotCount / 32];
        float aValues[kConstantSlotCount][4];

        void Forget() {
            iProgram = kUnknown;
            for (u32& word : aKnown) word = 0;
        }
    };

    Program aPrograms[kStageCount];
    ProgramConstants aConstants[kStageCount];
    u32 iArrayBuffer;
    u32 iElementBuffer;
    // The index of the client texture unit, or kUnknown.
    u32 iClientUnit;
    ClientArray aArrays[kArrayCount];

    const Program& GetProgram(ProgramStage stage) const { return aPrograms[stage]; }
    u32 GetArrayBuffer() const { return iArrayBuffer; }
    u32 GetElementBuffer() const { return iElementBuffer; }
    u32 GetClientUnit() const { return iClientUnit; }
    const ClientArray& GetArray(ArrayKind kind) const { return aArrays[kind]; }
    static ArrayKind TexCoordArray(u32 unit) { return ArrayKind(kArrayTexCoord0 + unit); }

    void Forget() {
        for (Program& program : aPrograms) program.eEnabled = program.iName = kUnknown;
        for (ProgramConstants& constants : aConstants) constants.Forget();
        iArrayBuffer = iElementBuffer = iClientUnit = kUnknown;
        for (ClientArray& array : aArrays) {
            array.eEnabled = array.iBuffer = array.iStride = kUnknown;
            array.pAddress = nullptr;
        }
    }
    // A deleted buffer object is unbound from every binding that named it; arrays keep their
    // offsets as addresses into no buffer.
    void BufferDeleted(u32 name) {
        if (name == 0) return;
        if (iArrayBuffer == name) iArrayBuffer = 0;
        if (iElementBuffer == name) iElementBuffer = 0;
        for (ClientArray& array : aArrays) {
            if (array.iBuffer == name) array.iBuffer = 0;
        }
    }
    // A deleted program (names are shared by both stages) leaves its target's default bound, and
    // a new program may take its name.
    void ProgramDeleted(u32 name) {
        if (name == 0) return;
        for (Program& program : aPrograms) {
            if (program.iName == name) program.iName = 0;
        }
        for (ProgramConstants& constants : aConstants) {
            if (constants.iProgram == name) constants.Forget();
        }
    }
};

}  // namespace EngineCore
}  // namespace Velmora
