// Scene: the per-frame contact pass between the sensors of the active sensor objects, the table
// that carries each touching pair from one frame to the next, and the contact events it sends.
#include <cmath>
#include <cstdlib>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Clears bits 23 to 30, where a contact key carries the 8-bit sensor ID. Object IDs must leave
// these bits unused, since the objects are looked up again by the masked ID.
const u32 kSensorIDMask = 0x807FFFFFu;
const u32 kSensorIDShift = 23;

typedef ObjectSensorAttributes::Sensor Sensor;

const ObjectSensorAttributes* GetSensors(const Object* object) {
    return static_cast<const ObjectSensorAttributes*>(object->GetAttributes(Object::kTypeSensor));
}

// Inclusive on each axis, so boxes that share only a face still go on to the exact tests.
bool SensorBoxesOverlap(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
           b.min.z <= a.max.z;
}

// The sensor's scaled box as an oriented box in world space: half extents, centre and the
// object's three global axes.
struct OrientedBox {
    OrientedBox(const Object* object, const ObjectSensorAttributes* sensors, u32 index) {
        const Box box = sensors->GetSensorLocalBoxScaledAt(index);
        const Transform& transform = object->GetTransform();
        Vector3 center = box.GetCenter();
        transform.LocalToGlobal(center, true, true, false, true);
        const Vector3 axes[3] = {transform.GetXAxis(kGlobalSpace), transform.GetYAxis(kGlobalSpace),
                                 transform.GetZAxis(kGlobalSpace)};
        for (unsigned i = 0; i < 3; ++i) {
            // A negative scale can put max below min, while a half extent must not be negative.
            aHalf[i] = std::fabs(box.max[i] - box.min[i]) * 0.5f;
            aCenter[i] = center[i];
            // Axis i fills the three floats from 3 * i: the Y axis lies at 3, 4 and 5.
            for (unsigned j = 0; j < 3; ++j) aAxes[3 * i + j] = axes[i][j];
        }
    }
    float aHalf[3];
    float aCenter[3];
    float aAxes[9];
};

bool BoxTouchesBox(const Object* a, const ObjectSensorAttributes* sensorsA, u32 i, const Object* b,
                   const ObjectSensorAttributes* sensorsB, u32 j) {
    const OrientedBox boxA(a, sensorsA, i);
    const OrientedBox boxB(b, sensorsB, j);
    return Math::TestOBBIntersection(boxA.aHalf, boxA.aCenter, boxA.aAxes, boxB.aHalf, boxB.aCenter, boxB.aAxes);
}

// The sphere is taken into the box object's frame, where the box is its scaled local box.
bool BoxTouchesSphere(const Object* boxObject, const ObjectSensorAttributes* boxSensors, u32 boxIndex,
                      const ObjectSensorAttributes* sphereSensors, u32 sphereIndex) {
    const Sphere sphere = sphereSensors->GetSensorSphereAt(sphereIndex);
    const Transform& transform = boxObject->GetTransform();
    // The conjugate undoes the box object's unit rotation once its translation is taken off. Scale
    // is not undone, because the box it is compared with is already scaled.
    const Vector3 point = Transform::RotateVector(transform.ComputeGlobalRotation().GetConjugate(),
                                                  sphere.center - transform.ComputeGlobalTranslation());
    // A negative scale swaps the corners on its axis: the faces are taken in order.
    const Box box = boxSensors->GetSensorLocalBoxScaledAt(boxIndex);
    // Sums the squared distance from the centre to the nearest point of the box; an axis on which
    // the centre lies between the faces adds nothing. For a box from -1 to 1 on each axis and a
    // centre at (2, 0, 3) the sum is 1 + 4 = 5, so a radius of 2.5 touches (6.25) and a radius of
    // 2 does not (4).
    float distance = 0.0f;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float low = std::fmin(box.min[axis], box.max[axis]);
        const float high = std::fmax(box.min[axis], box.max[axis]);
        if (point[axis] < low) {
            const float d = low - point[axis];
            distance += d * d;
        } else if (point[axis] > high) {
            const float d = point[axis] - high;
            distance += d * d;
        }
    }
    return distance <= sphere.radius * sphere.radius;
}

bool SphereTouchesSphere(const ObjectSensorAttributes* sensorsA, u32 i, const ObjectSensorAttributes* sensorsB, u32 j) {
    const Sphere a = sensorsA->GetSensorSphereAt(i);
    const Sphere b = sensorsB->GetSensorSphereAt(j);
    const float reach = a.radius + b.radius;
    // Strict, unlike the box and sphere test: radii of 1 and 2 at a distance of exactly 3 give 9 >
    // 9, no contact.
    return reach * reach > (a.center - b.center).GetSqrLength();
}

// Picks the exact test by the two shape types. A mixed pair is swapped where needed so that the
// box comes first, and a pair with any other shape type never touches.
bool SensorsTouch(const Object* a, const ObjectSensorAttributes* sensorsA, u32 i, const Object* b,
                  const ObjectSensorAttributes* sensorsB, u32 j) {
    const u8 shapeA = sensorsA->GetSensorAt(i).eShapeType;
    const u8 shapeB = sensorsB->GetSensorAt(j).eShapeType;
    const bool boxA = shapeA == kObjectSensorShapeTypeBox, boxB = shapeB == kObjectSensorShapeTypeBox;
    const bool sphereA = shapeA == kObjectSensorShapeTypeSphere, sphereB = shapeB == kObjectSensorShapeTypeSphere;
    if (boxA && boxB) return BoxTouchesBox(a, sensorsA, i, b, sensorsB, j);
    if (boxA && sphereB) return BoxTouchesSphere(a, sensorsA, i, sensorsB, j);
    if (sphereA && boxB) return BoxTouchesSphere(b, sensorsB, j, sensorsA, i);
    if (sphereA && sphereB) return SphereTouchesSphere(sensorsA, i, sensorsB, j);
    return false;
}

bool TakesPart(const Sensor& sensor) {
    return (sensor.iFlags & Sensor::kFlagActive) && sensor.eType == kObjectSensorTypeCollision;
}

// The handler receives its own sensor's ID, the other object (null when it is gone) and the other
// sensor's ID; only a model with the handler, not a custom one, is sent the event.
void SendSensorEvent(MessageManager& messages, const Object* own, const AIModel* model, const char* handler,
                     u8 ownSensor, const Object* other, u8 otherSensor) {
    // The handler is checked before the first argument is pushed, so a model that is passed over
    // leaves no arguments behind without a message.
    u32 index = 0;
    if (!model->GetHandlers().SearchIndex(String(handler), index) ||
        (model->GetHandlers().GetValueAt(index).iFlags & AIHandler::kFlagCustom))
        return;
    messages.PushMessageArgument(handler);
    messages.PushMessageArgument(static_cast<float>(ownSensor));
    messages.PushMessageArgument(other);
    messages.PushMessageArgument(static_cast<float>(otherSensor));
    messages.SendAIMessage(own, model->GetLuaName().GetText(), MessageManager::ObjectEvent);
}

// Tells each enabled AI model of one object about the contact. A null object or one without a
// controller gives a null controller, and the loop does not run.
void SendSensorEvents(MessageManager& messages, const Object* own, u8 ownSensor, const Object* other, u8 otherSensor,
                      s8 state) {
    const AIController* controller =
        own && (own->GetFlags() & Object::kFlagHasAIController) ? own->GetAIController() : nullptr;
    for (u32 i = 0; controller && i < controller->GetAIInstanceCount(); ++i) {
        const AIInstance* instance = controller->GetAIInstanceAt(i);
        const AIModel* model = instance && instance->IsEnabled() ? instance->GetModel() : nullptr;
        if (!model) continue;
        // A new contact sends both the begin event and the ordinary one in the same frame. A state
        // still at kSensorContactSeenBefore was not renewed by this frame's detection, which means
        // the contact has ended.
        if (state == Scene::kSensorContactBegan)
            SendSensorEvent(messages, own, model, "onSensorCollisionBegin", ownSensor, other, otherSensor);
        if (state == Scene::kSensorContactBegan || state == Scene::kSensorContactContinued)
            SendSensorEvent(messages, own, model, "onSensorCollision", ownSensor, other, otherSensor);
        else if (state == Scene::kSensorContactSeenBefore)
            SendSensorEvent(messages, own, model, "onSensorCollisionEnd", ownSensor, other, otherSensor);
    }
}
}  // namespace

// Packs both sensors into one key that does not depend on the argument order: the object with the
// smaller masked ID takes the high half. Object 5 with sensor 2 gives the half 0x01000005, object
// 9 with sensor 1 gives 0x00800009, and either order yields 0x0100000500800009. Without this, a
// pair met in the other order after a new sort would look like a new contact.
u64 Scene::MakeSensorContactKey(u32 objectIDA, u8 sensorIDA, u32 objectIDB, u8 sensorIDB) {
    const u32 maskedA = objectIDA & kSensorIDMask, maskedB = objectIDB & kSensorIDMask;
    const u64 halfA = maskedA | (u32(sensorIDA) << kSensorIDShift);
    const u64 halfB = maskedB | (u32(sensorIDB) << kSensorIDShift);
    return maskedA < maskedB ? (halfA << 32) | halfB : (halfB << 32) | halfA;
}

// The events of the contacts go to the AI models of the two objects through the running game's
// message manager; without one the contact states are kept all the same.
void Scene::UpdateSensors() {
    // Detection has to run first: it renews the states that ageing then reports and resets. Ageing
    // also runs when no sensor object is active, so that earlier contacts still get their end
    // event.
    DetectSensorContacts();
    const Game* game = Kernel::GetInstance()->GetCurrentGame();
    AgeSensorContacts(game ? game->GetMessageManager() : nullptr);
}

// Sweeps the active objects by their range of distances, centre distance minus to plus radius, and
// hands the pairs that pass the cheap tests to the exact one. The sort reorders
// aActiveSensorObjects in place.
void Scene::DetectSensorContacts() {
    const u32 count = aActiveSensorObjects.GetCount();
    if (count == 0) return;
    std::qsort(aActiveSensorObjects.GetItems(), count, sizeof(Object*), SensorObject_SortFunc);
    for (u32 a = 0; a < count; ++a) {
        Object* objectA = aActiveSensorObjects[a];
        // With a distance of 10 and a radius of 2 the far end is 12; an object at 15 with radius 2
        // begins at 13, and the inner loop stops there.
        const float farA = objectA->GetBoundingSphereCenterDistance() + objectA->GetBoundingSphere().radius;
        for (u32 b = a + 1; b < count; ++b) {
            Object* objectB = aActiveSensorObjects[b];
            // Sorted by nearest extent: no later object can reach A either.
            if (objectB->GetBoundingSphereCenterDistance() - objectB->GetBoundingSphere().radius > farA) break;
            // Only AI models receive contact events, so a pair without any controller is not even
            // recorded.
            if (!((objectA->GetFlags() | objectB->GetFlags()) & Object::kFlagHasAIController)) continue;
            // An object outside the sector tree has an invalid index, which becomes a huge
            // unsigned number; AreSectorsOverlapping answers true for it, so the pair is still
            // tested.
            if (pSectorManager && !pSectorManager->AreSectorsOverlapping(static_cast<u32>(objectA->GetSectorIndex()),
                                                                         static_cast<u32>(objectB->GetSectorIndex())))
                continue;
            if (!SensorBoxesOverlap(objectA->GetBoundingBox(), objectB->GetBoundingBox())) continue;
            DetectSensorContacts(objectA, objectB);
        }
    }
}

// Tests each sensor of one object against each of the other and records the touching pairs.
// Nothing is sent from here.
void Scene::DetectSensorContacts(Object* a, Object* b) {
    const ObjectSensorAttributes* sensorsA = GetSensors(a);
    const ObjectSensorAttributes* sensorsB = GetSensors(b);
    if (!sensorsA || !sensorsB) return;
    for (u32 i = 0; i < sensorsA->GetSensorCount(); ++i) {
        const Sensor& sensorA = sensorsA->GetSensorAt(i);
        if (!TakesPart(sensorA)) continue;
        for (u32 j = 0; j < sensorsB->GetSensorCount(); ++j) {
            const Sensor& sensorB = sensorsB->GetSensorAt(j);
            // Both sides must agree: category 1 with mask 2 meets category 2 with mask 1, but not
            // category 2 with mask 4.
            if (!TakesPart(sensorB) || !(sensorB.iCategoryBits & sensorA.iMaskBits) ||
                !(sensorB.iMaskBits & sensorA.iCategoryBits))
                continue;
            if (SensorsTouch(a, sensorsA, i, b, sensorsB, j))
                RecordSensorContact(MakeSensorContactKey(a->GetID(), sensorA.iID, b->GetID(), sensorB.iID));
        }
    }
}

// Unpacks the key and informs both sides, each with its own sensor first. If one object is gone,
// the other still gets the event, with null in its place.
void Scene::SendSensorContactEvents(MessageManager& messages, u64 key, s8 state) const {
    const u32 high = static_cast<u32>(key >> 32), low = static_cast<u32>(key);
    Object* highObject = GetObject(high & kSensorIDMask);
    Object* lowObject = GetObject(low & kSensorIDMask);
    // The cast to u8 is needed: the shift also brings down bit 31, which belongs to the object ID.
    const u8 highSensor = static_cast<u8>(high >> kSensorIDShift), lowSensor = static_cast<u8>(low >> kSensorIDShift);
    SendSensorEvents(messages, highObject, highSensor, lowObject, lowSensor, state);
    SendSensorEvents(messages, lowObject, lowSensor, highObject, highSensor, state);
}

void Scene::RecordSensorContact(u64 key) {
    u32 index;
    if (!oSensorContacts.SearchIndex(key, index)) {
        oSensorContacts.Add(key, kSensorContactBegan);
        return;
    }
    s8& state = oSensorContacts.GetValueAt(index);
    // A key can be recorded twice in one pass, as when two sensors of an object share an ID. A
    // contact that has just begun keeps its state, or its begin event would be lost.
    if (state != kSensorContactBegan) state = kSensorContactContinued;
}

// Reports each contact by its state, then resets it to kSensorContactSeenBefore, which the next
// detection must raise again to keep the contact alive. A pair touching in frames 1 and 2 sends
// begin and collision, then collision, then end in frame 3.
void Scene::AgeSensorContacts(MessageManager* messages) {
    // The contacts that ended leave the table together after the walk, in one move of the table
    // rather than one per contact.
    Array<u64, Memory::kCategoryMisc> ended;
    for (u32 i = 0; i < oSensorContacts.GetCount();) {
        s8& state = oSensorContacts.GetValueAt(i);
        const u64 key = oSensorContacts.GetKeyAt(i);
        if (messages) SendSensorContactEvents(*messages, key, state);
        // If the key cannot be noted for later, the contact is removed at once; i stays, because
        // the next entry moves into this place. Kept instead, it would send its end event again
        // next frame.
        if (state == kSensorContactSeenBefore && ended.Add(key) == kInvalidIndex) {
            oSensorContacts.RemoveAt(i);
            continue;
        }
        state = kSensorContactSeenBefore;
        ++i;
    }
    oSensorContacts.RemoveMany(ended.GetCount(), ended.GetItems());
}

}  // namespace EngineCore
}  // namespace Velmora
