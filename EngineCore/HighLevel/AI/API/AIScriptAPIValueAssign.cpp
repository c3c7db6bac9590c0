// Storing a script value into a variable of a declared type, for the Lua and native bindings alike.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariableContents.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A text that reads wholly as a number: at least one character taken, only white space after.
bool ReadWholeNumber(StringView text, float& number) {
    const char* begin = text.GetText();
    const char* end = begin + text.GetCharCount();
    char* stop = nullptr;
    const double value = std::strtod(begin, &stop);
    if (stop == begin) return false;
    while (stop < end && std::isspace(static_cast<unsigned char>(*stop))) ++stop;
    if (stop != end) return false;
    number = static_cast<float>(value);
    return true;
}

// The object of an object handle value, through found; false for any other value.
bool ReadObjectHandle(const AIScriptValue& value, const Object*& object) {
    if (value.eKind != AIScriptValue::kHandle || !value.pHandle ||
        (value.pHandle->iKind & AIStack::kHandleKindMask) != AIStack::kHandleObject)
        return false;
    object = static_cast<const Object*>(value.pHandle->pObject);
    return true;
}

// The container of a handle value of that kind; null for any other value.
const void* ReadContainerHandle(const AIScriptValue& value, u32 kind) {
    if (value.eKind != AIScriptValue::kHandle || !value.pHandle ||
        (value.pHandle->iKind & AIStack::kHandleKindMask) != kind)
        return nullptr;
    return value.pHandle->pObject;
}
}  // namespace

bool AssignAIScriptValue(AIVariable& variable, const AIScriptValue& value) {
    switch (variable.GetType()) {
        case AIVariable::kTypeNumber: {
            float number = value.fNumber;
            if (value.eKind != AIScriptValue::kNumber &&
                !(value.eKind == AIScriptValue::kString && ReadWholeNumber(value.oText, number)))
                return false;
            variable.SetNumberValue(number);
            return true;
        }
        case AIVariable::kTypeString: {
            if (value.eKind == AIScriptValue::kNumber) {
                char text[32];
                std::snprintf(text, sizeof(text), "%g", static_cast<double>(value.fNumber));
                variable.SetStringValue(String(text));
                return true;
            }
            if (value.eKind != AIScriptValue::kString) return false;
            // Kept up to its first NUL, as every engine text.
            variable.SetStringValue(String(value.oText.GetText()));
            return true;
        }
        case AIVariable::kTypeBoolean:
            if (value.eKind != AIScriptValue::kBoolean) return false;
            variable.SetBooleanValue(value.bBoolean);
            return true;
        case AIVariable::kTypeTable: {
            const void* source = ReadContainerHandle(value, AIStack::kHandleTable);
            if (!source) return false;
            // Through the packages' rules: handles on the old contents stay valid for the call.
            if (AIVariable::Table* table = variable.GetTableValue())
                CopyAIScriptTable(*table, *static_cast<const AIVariable::Table*>(source));
            return true;
        }
        case AIVariable::kTypeHashtable: {
            const void* source = ReadContainerHandle(value, AIStack::kHandleHashtable);
            if (!source) return false;
            if (AIVariable::Hashtable* hashtable = variable.GetHashtableValue())
                CopyAIScriptHashtable(*hashtable, *static_cast<const AIVariable::Hashtable*>(source));
            return true;
        }
        case AIVariable::kTypeXML: {
            const void* source = ReadContainerHandle(value, AIStack::kHandleXMLObject);
            if (!source) return false;
            ReplaceXMLContents(variable, *static_cast<const XMLObject*>(source));
            return true;
        }
        case AIVariable::kTypeObject: {
            const Object* object = nullptr;
            if (value.eKind != AIScriptValue::kNil && !ReadObjectHandle(value, object)) return false;
            const Scene* scene = object ? object->GetScene() : nullptr;
            variable.SetObjectValue(scene ? scene->GetSceneID() : 0, object ? object->GetID() : 0);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
