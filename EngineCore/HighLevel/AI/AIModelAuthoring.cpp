// AIModel: the authoring operations: adding states, functions and handlers with a skeleton of
// their code, the names a custom function or handler may not take, the flags of empty code and
// the duplication of a model under another name.
#include "EngineCore/HighLevel/AI/AIModel.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The functions the runtime gives every model: names a custom function may not take.
const char* const kReservedFunctionNames[] = {
    "setBaseVariable", "getLinkedObject", "getLinkedUser", "changeState",   "sendStateChange",
    "postStateChange", "sendEvent",       "postEvent",     "callNativePluginFunction",
};

// The state callbacks: the suffix of their script and function names, the state's empty flag for
// them and the state's slot holding their script.
struct StateCallback {
    const char* szSuffix;
    u8 iEmptyFlag;
    AIScriptRef AIState::*pSlot;
};
const StateCallback kStateCallbacks[] = {
    {"_onEnter", AIState::kFlagOnEnterEmpty, &AIState::oOnEnter},
    {"_onLoop", AIState::kFlagOnLoopEmpty, &AIState::oOnLoop},
    {"_onLeave", AIState::kFlagOnLeaveEmpty, &AIState::oOnLeave},
};

const char* const kStateTitle = "--  State............ : ";
const char* const kFunctionTitle = "--  Function......... : ";
const char* const kHandlerTitle = "--  Handler.......... : ";

// a, b, c and d, one after the other.
String Join(const String& a, const char* b, const String& c = String(), const char* d = "") {
    String text = a;
    text += b;
    text += c;
    text += d;
    return text;
}

// The commented skeleton of a new piece of code: a header naming it and its author, then the
// definition "function model.name<ending>" around the body.
String BuildSkeleton(const char* title, const String& model, const String& name, const String& ending,
                     const String& author, const String& body) {
    String rule;
    for (int i = 0; i < 80; ++i) rule += '-';
    rule += '\n';
    String text = rule;
    text += title;
    text += name;
    text += "\n--  Author........... : ";
    text += author;
    text += "\n--  Description...... : \n";
    text += rule;
    text += "\n";
    text += rule;
    text += "function ";
    text += model;
    text += ".";
    text += name;
    text += ending;
    text += rule;
    text += "\t\n";
    text += body;
    text += "\t\n";
    text += rule;
    text += "end\n";
    text += rule;
    return text;
}

// The script of that name; made, given the skeleton and saved when it does not exist. Null when
// it can be neither found nor made. The caller releases the reference.
Script* GetOrMakeScript(const String& name, const String& skeleton) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!factory) return nullptr;
    Resource* found = factory->GetResource(Resource::kTypeScript, name, String(), true);
    if (found && found->GetType() == Resource::kTypeScript) return static_cast<Script*>(found);
    if (found) found->Release();
    Resource* made = factory->CreatePersistantResource(Resource::kTypeScript, name);
    if (!made) return nullptr;
    Script* script = static_cast<Script*>(made);
    script->SetSourceText(skeleton);
    script->SetModified();
    script->Save(String());
    return script;
}

void ReleaseAll(Script* const* scripts, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        if (scripts[i]) scripts[i]->Release();
    }
}

bool AllFound(Script* const* scripts, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        if (!scripts[i]) return false;
    }
    return true;
}

// Whether the code is missing or its body holds nothing.
bool IsEmptyCode(const Script* script) {
    bool empty = false;
    return !script || (script->FindIfBodyIsEmpty(empty) && empty);
}

// Sets or clears flag in flags; true when that changed them.
bool UpdateFlag(u8& flags, u8 flag, bool set) {
    const u8 updated = static_cast<u8>(set ? flags | flag : flags & ~flag);
    if (updated == flags) return false;
    flags = updated;
    return true;
}

template <typename Table>
bool Has(const Table& table, const String& name) {
    u32 index;
    return table.SearchIndex(name, index);
}
}  // namespace

bool AIModel::AddState(const String& name, const String& author, const String& onEnterBody, const String& onLoopBody,
                       const String& onLeaveBody) {
    if (name.IsEmpty()) return false;
    const String* bodies[] = {&onEnterBody, &onLoopBody, &onLeaveBody};
    Script* scripts[3];
    for (u32 i = 0; i < 3; ++i) {
        const String scriptName = Join(GetName(), "_State_", name, kStateCallbacks[i].szSuffix);
        const String ending = Join(String(kStateCallbacks[i].szSuffix), " ( )\n");
        scripts[i] = GetOrMakeScript(scriptName, BuildSkeleton(kStateTitle, GetName(), name, ending, author,
                                                               *bodies[i]));
    }
    const bool added = AllFound(scripts, 3) && oStates.AddEmpty(name);
    if (added) {
        u32 index;
        oStates.SearchIndex(name, index);
        AIState& state = oStates.GetValueAt(index);
        for (u32 i = 0; i < 3; ++i) (state.*kStateCallbacks[i].pSlot).Set(scripts[i]);
        SetModified();
    }
    ReleaseAll(scripts, 3);
    return added;
}

bool AIModel::AddFunction(const String& name, const String& author, const String& body) {
    if (name.IsEmpty()) return false;
    Script* script = GetOrMakeScript(Join(GetName(), "_Function_", name),
                                     BuildSkeleton(kFunctionTitle, GetName(), name, String(" ( )\n"), author, body));
    AIFunction function;
    function.SetScript(script);
    const bool added = script && oFunctions.Add(name, function);
    if (added) SetModified();
    ReleaseAll(&script, 1);
    return added;
}

bool AIModel::AddHandler(const String& name, const String& parameters, bool custom, const String& author,
                         const String& body) {
    if (name.IsEmpty()) return false;
    const String ending = Join(String(" ( "), "", parameters, " )\n");
    Script* script = GetOrMakeScript(Join(GetName(), "_Handler_", name),
                                     BuildSkeleton(kHandlerTitle, GetName(), name, ending, author, body));
    AIHandler handler;
    handler.SetScript(script);
    handler.SetAsCustom(custom);
    const bool added = script && oHandlers.Add(name, handler);
    if (added) SetModified();
    ReleaseAll(&script, 1);
    return added;
}

bool AIModel::IsValidCustomFunctionName(const String& name) {
    for (const char* reserved : kReservedFunctionNames) {
        if (name == String(reserved)) return false;
    }
    return true;
}

void AIModel::Optimize() {
    bool changed = false;
    for (u32 i = 0; i < oStates.GetCount(); ++i) {
        AIState& state = oStates.GetValueAt(i);
        for (const StateCallback& callback : kStateCallbacks)
            changed |= UpdateFlag(state.iFlags, callback.iEmptyFlag, IsEmptyCode((state.*callback.pSlot).Get()));
    }
    for (u32 i = 0; i < oHandlers.GetCount(); ++i) {
        AIHandler& handler = oHandlers.GetValueAt(i);
        changed |= UpdateFlag(handler.iFlags, AIHandler::kFlagEmpty, IsEmptyCode(handler.GetScript()));
    }
    if (changed) SetModified();
    // Bit 0 of the model flags goes once the code has been examined.
    iModelFlags &= ~1u;
}

bool AIModel::Duplicate(const String& newName) const {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    const String& workPath = kernel->GetWorkPath();
    const String from = BuildFilePath(workPath, String(), kTypeAIModel, GetName(), nullptr);
    const String to = BuildFilePath(workPath, String(), kTypeAIModel, newName, nullptr);
    if (!factory || !FileUtils::CopyFile(from, to, false)) return false;

    // Each script is copied under the new model's name followed by what follows the old name in
    // its own (Hero_Handler_onInit of Hero becomes Copy_Handler_onInit for Copy).
    ResourceRefList scripts;
    SearchReferencedResources(kTypeScript, scripts, false, false);
    const u32 prefix = GetName().GetCharCount();
    Array<String, 0> copies;
    for (const ResourceRef& script : scripts) {
        const String copyName = Join(newName, "", script.sName.Mid(prefix, kInvalidIndex));
        copies.Add(copyName);
        if (Resource* copy = factory->DuplicatePersistantResource(kTypeScript, script.sName, copyName)) copy->Release();
    }
    Resource* resource = factory->GetResource(kTypeAIModel, newName, String(), false);
    if (resource && resource->GetType() != kTypeAIModel) {
        resource->Release();
        resource = nullptr;
    }
    if (!resource) return false;
    AIModel* model = static_cast<AIModel*>(resource);
    for (const String& name : copies) {
        Resource* found = factory->GetResource(kTypeScript, name, String(), true);
        if (found && found->GetType() == kTypeScript) model->AdoptDuplicatedScript(*this, static_cast<Script*>(found));
        if (found) found->Release();
    }
    model->Release();
    return true;
}

void AIModel::AdoptDuplicatedScript(const AIModel& source, Script* script) {
    script->ReplaceFunctionMetatable(GetName());
    script->Save(String());
    String function;
    if (!script->FindFunctionName(function)) return;
    u32 index;
    if (Has(source.oFunctions, function) && oFunctions.SearchIndex(function, index)) {
        oFunctions.GetValueAt(index).SetScript(script);
        return;
    }
    if (Has(source.oHandlers, function) && oHandlers.SearchIndex(function, index)) {
        oHandlers.GetValueAt(index).SetScript(script);
        return;
    }
    for (const StateCallback& callback : kStateCallbacks) {
        const String suffix(callback.szSuffix);
        if (!function.EndsBy(suffix)) continue;
        const String state = function.Left(function.GetCharCount() - suffix.GetCharCount());
        if (Has(source.oStates, state) && oStates.SearchIndex(state, index))
            (oStates.GetValueAt(index).*callback.pSlot).Set(script);
        return;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
