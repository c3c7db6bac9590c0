// One track of an animation channel: the key-frame curve of a translation, a rotation or a scale,
// and its record in animation clip files.
#pragma once

#include "EngineCore/HighLevel/Animation/AnimCurve.h"

namespace Velmora {
namespace EngineCore {

class AnimTrack {
public:
    // 32 bits in memory and in files. Translation and scale curves hold 3D vectors, rotation
    // curves quaternions.
    enum Type : u32 { kTypeTranslation = 1, kTypeRotation = 2, kTypeScale = 3 };

    AnimCurve& GetCurve() { return oCurve; }
    const AnimCurve& GetCurve() const { return oCurve; }

    // The curve record, read with the version of the clip file that holds it.
    bool Load(File& file, u8 version) { return oCurve.Load(file, version); }
    bool Save(File& file, bool compress) { return oCurve.Save(file, compress); }

private:
    AnimCurve oCurve;
};

}  // namespace EngineCore
}  // namespace Velmora
