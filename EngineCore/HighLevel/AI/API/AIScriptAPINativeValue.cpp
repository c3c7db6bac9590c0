// The store and read rules of the native bindings.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"

namespace Velmora {
namespace EngineCore {

// Carries values between the native bindings' argument and result arrays and the script side:
// arguments become an AIScriptValue, and an AIVariable becomes one result entry. The event reader
// runs the plain reader first, then looks at the tag again, because the plain reader leaves an
// unlisted tag as a default-built value. Texts are borrowed on the way in, so a value read must
// not outlive the caller's string. Both writers fill one entry and return 1, for nil too.
AIScriptValue ReadNativeValue(int argc, const KVEX::AIVariable* args, int index) {
    const KVEX::AIVariable& native = NativeArgument(argc, args, index);
    AIScriptValue value;
    switch (native.iTag) {
        case KVEX::AIVariable::kTagNumber:
            value.eKind = AIScriptValue::kNumber;
            value.fNumber = native.fNumber;
            break;
        case KVEX::AIVariable::kTagString:
            value.eKind = AIScriptValue::kString;
            // strlen must not see a null pointer; such a value stays a string, with its text as
            // constructed.
            if (native.szString)
                value.oText = StringView(native.szString, static_cast<u32>(std::strlen(native.szString)));
            break;
        case KVEX::AIVariable::kTagBoolean:
            value.eKind = AIScriptValue::kBoolean;
            // Only the low bit counts: 2 reads as false, 3 as true.
            value.bBoolean = (native.iBoolean & 1) != 0;
            break;
        case KVEX::AIVariable::kTagHandle:
            value.eKind = AIScriptValue::kHandle;
            // Null for handle 0, a handle past the entries or no game; the kind stays kHandle, so
            // this differs from nil.
            value.pHandle = ReadNativeHandleEntry(argc, args, index);
            break;
        default:
            break;
    }
    return value;
}

AIScriptValue ReadNativeEventValue(int argc, const KVEX::AIVariable* args, int index) {
    AIScriptValue value = ReadNativeValue(argc, args, index);
    switch (NativeArgument(argc, args, index).iTag) {
        case KVEX::AIVariable::kTagNil:
        case KVEX::AIVariable::kTagNumber:
        case KVEX::AIVariable::kTagString:
        case KVEX::AIVariable::kTagBoolean:
        case KVEX::AIVariable::kTagHandle:
            break;
        default:
            // Marks an unlisted tag as a value of another kind, which RefusedEventValue refuses,
            // so it cannot pass as nil.
            value.eKind = AIScriptValue::kOther;
            break;
    }
    return value;
}

int WriteNativeValue(KVEX::AIVariable& result, const AIVariable& value) {
    switch (value.GetType()) {
        case AIVariable::kTypeNumber:
            return WriteNativeNumber(result, value.GetNumberValue());
        case AIVariable::kTypeBoolean:
            return WriteNativeBoolean(result, value.GetBooleanValue());
        case AIVariable::kTypeString:
            return WriteNativeString(result, value.GetStringValue());
        case AIVariable::kTypeTable:
            // Not owned: clearing the temporary handles leaves the container alone. A null
            // container gives nil.
            return WriteNativeHandle(result, AIStack::kHandleTable, value.GetTableValue(), false);
        case AIVariable::kTypeHashtable:
            return WriteNativeHandle(result, AIStack::kHandleHashtable, value.GetHashtableValue(), false);
        case AIVariable::kTypeXML:
            return WriteNativeHandle(result, AIStack::kHandleXMLObject, value.GetXMLValue(), false);
        case AIVariable::kTypeObject:
            return WriteNativeHandle(result, AIStack::kHandleObject, value.GetObjectValue(), false);
        default:
            return WriteNativeNil(result);
    }
}

int WriteNativeNewContainer(KVEX::AIVariable& result, u32 handle) {
    // Handle 0 names no entry, so it is handed back as nil.
    if (!handle) return WriteNativeNil(result);
    result.SetHandleValue(handle);
    return 1;
}

}  // namespace EngineCore
}  // namespace Velmora
