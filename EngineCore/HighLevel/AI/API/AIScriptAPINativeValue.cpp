// Engine values read from and written to native values.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"

#include <cstring>

#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"

namespace Velmora {
namespace EngineCore {

AIScriptValue ReadNativeValue(int argc, const KVEX::AIVariable* args, int index) {
    const KVEX::AIVariable& argument = NativeArgument(argc, args, index);
    AIScriptValue value;
    switch (argument.iTag) {
        case KVEX::AIVariable::kTagNil:
            break;
        case KVEX::AIVariable::kTagBoolean:
            value.eKind = AIScriptValue::kBoolean;
            value.bBoolean = argument.GetBooleanValue();
            break;
        case KVEX::AIVariable::kTagNumber:
            value.eKind = AIScriptValue::kNumber;
            value.fNumber = argument.fNumber;
            break;
        case KVEX::AIVariable::kTagString: {
            const char* text = argument.szString ? argument.szString : "";
            value.eKind = AIScriptValue::kString;
            value.oText = StringView(text, static_cast<u32>(std::strlen(text)));
            break;
        }
        case KVEX::AIVariable::kTagHandle:
            value.eKind = AIScriptValue::kHandle;
            value.pHandle = ReadNativeHandleEntry(argc, args, index);
            break;
        default:
            value.eKind = AIScriptValue::kOther;
            break;
    }
    return value;
}

int WriteNativeAIVariable(KVEX::AIVariable& result, const AIVariable& value) {
    switch (value.GetType()) {
        case AIVariable::kTypeNumber:
            return WriteNativeNumber(result, value.GetNumberValue());
        case AIVariable::kTypeString:
            return WriteNativeString(result, value.GetStringValue());
        case AIVariable::kTypeBoolean:
            return WriteNativeBoolean(result, value.GetBooleanValue());
        case AIVariable::kTypeTable:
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

}  // namespace EngineCore
}  // namespace Velmora
