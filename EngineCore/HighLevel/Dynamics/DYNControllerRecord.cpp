// Dynamics controller: its section of the object record. The section holds the body description
// and the saved settings; the collision bits joined it at record version 50.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The smallest nested shape section: its size field, kind, reserved word, size and offset.
const u32 kGeomRecordMinSize = 4 + 1 + 2 + 12 + 12;
}  // namespace

// Replaces the controller's description and settings with those in the record. The old body goes
// first, before the section is even opened, so it is gone when this returns false too. A version
// below kRecordVersionFirst leaves the fields as they were, yet still closes the section and
// returns true. Reads must keep the exact order of the writes in Save.
bool DYNController::Load(File& file, u8 version) {
    DestroyBody(true);
    RecordReader outer(file);
    if (!outer.BeginSection()) return false;
    if (version >= kRecordVersionFirst) {
        RecordReader reader(file);
        reader.Read(iBodyKind);
        reader.Read(oShapeSize);
        if (iBodyKind == kBodyComposite) {
            u16 count = 0;
            reader.Read(count);
            // No more shapes than the section can hold.
            const u32 room = reader.GetBytesLeft() / kGeomRecordMinSize;
            // The count comes from the record, so it is capped before it sizes the array: with 100
            // bytes left, room is 100 / 31 = 3, and a stored count of 5000 becomes 3.
            const u32 wanted = count < room ? count : room;
            aCompositeGeoms.Grow(wanted);
            for (u32 i = 0; i < wanted; ++i) {
                RecordReader shapeOuter(file);
                // A shape whose section does not open is not added, so the array can end up
                // shorter than wanted.
                if (!shapeOuter.BeginSection()) continue;
                RecordReader shape(file);
                Geom geom = {0, 0, Vector3(), Vector3()};
                shape.Read(geom.iKind);
                shape.Read(geom.iReserved);
                shape.Read(geom.oSize);
                shape.Read(geom.oOffset);
                file.EndReadSection();
                aCompositeGeoms.Add(geom);
            }
        }
        // Read only to step over the zero vector that Save writes between the body offset and the
        // settings.
        Vector3 reserved;
        reader.Read(oBodyOffset);
        reader.Read(reserved);
        reader.Read(iSettings);
        reader.Read(fMass);
        reader.Read(fFriction);
        reader.Read(fSoftness);
        reader.Read(fBounce);
        reader.Read(fBounceThreshold);
        reader.Read(oLinearDamping);
        reader.Read(oAngularDamping);
        reader.Read(fLinearSpeedLimit);
        reader.Read(fAutoIdleLinearThreshold);
        reader.Read(fAutoIdleAngularThreshold);
        reader.Read(fAutoIdleTime);
        reader.Read(oGuardBoxMin);
        reader.Read(oGuardBoxMax);
        // HandChangesToODE hands over a mass only below kInfiniteMass, so an infinite one is
        // expressed through the kinematic setting instead.
        if (fMass == kInfiniteMass) iSettings |= kSettingKinematic;
        // Records older than this carry no bits, and the controller keeps the ones it already has.
        if (version >= kRecordVersionCollisionBits) {
            reader.Read(iCollisionCategoryBits);
            reader.Read(iCollisionMaskBits);
        }
        // With every change flagged, the next UpdateBeforeODE that finds a body hands the loaded
        // values to ODE.
        iChangeFlags = kChangeAll;
    }
    file.EndReadSection();
    return true;
}

// Writes the layout Load reads, field for field. There is no version parameter: the collision bits
// are always written, while Load reads them only from kRecordVersionCollisionBits on.
bool DYNController::Save(File& file) const {
    if (!file.BeginWriteSection()) return false;
    file << iBodyKind << oShapeSize;
    // The shape list exists only for composite bodies; Load makes the same test on the kind it has
    // just read.
    if (iBodyKind == kBodyComposite) {
        file << static_cast<u16>(aCompositeGeoms.GetCount());
        for (const Geom& geom : aCompositeGeoms) {
            if (!file.BeginWriteSection()) continue;
            file << geom.iKind << geom.iReserved << geom.oSize << geom.oOffset;
            file.EndWriteSection();
        }
    }
    file << oBodyOffset << Vector3() << iSettings;
    file << fMass << fFriction << fSoftness << fBounce << fBounceThreshold;
    file << oLinearDamping << oAngularDamping << fLinearSpeedLimit;
    file << fAutoIdleLinearThreshold << fAutoIdleAngularThreshold << fAutoIdleTime;
    file << oGuardBoxMin << oGuardBoxMax << iCollisionCategoryBits << iCollisionMaskBits;
    file.EndWriteSection();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
