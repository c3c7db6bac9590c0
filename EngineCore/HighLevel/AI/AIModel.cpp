// AIModel: creation, names, table editing, variable setters, the searches for the scripts and
// resources it uses, its script package dependencies and the release of its compiled chunks.
#include "EngineCore/HighLevel/AI/AIModel.h"

#include <atomic>

#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The length bounds of the words taken from compiled chunks.
constexpr u32 kMinWordLength = 3;
constexpr u32 kMaxWordLength = 64;

// The events the engine sends itself: names a custom handler may not take.
const char* const kReservedHandlerNames[] = {
    "onInit", "onEnterFrame", "onMouseMove", "onMouseWheel", "onMouseButtonDown", "onMouseButtonUp",
    "onKeyboardKeyDown", "onKeyboardKeyUp", "onJoypadStickMove", "onJoypadButtonDown",
    "onJoypadButtonPressureChange", "onJoypadButtonUp", "onJoypadMove", "onJoypadIRMove", "onJoypadIRPointerMove",
    "onSensorCollision", "onSensorCollisionBegin", "onSensorCollisionEnd", "onActivate", "onDeactivate",
    "onUserEnterSession", "onUserLeaveSession", "onUserEnterScene", "onUserLeaveScene", "onUserIDChange",
    "onTouchSequenceBegin", "onTouchSequenceChange", "onTouchSequenceEnd", "onApplicationWillQuit",
    "onApplicationWillPause", "onApplicationHasResumed",
};

// Records the script by type and name, not by pointer. False when there is no script, or when only
// modified ones are wanted and this one is unchanged.
bool AddScriptReference(ResourceRefList& list, const Script* script, bool modifiedOnly) {
    if (!script || (modifiedOnly && !script->HasBeenModified())) return false;
    return list.Add(ResourceRef(Resource::kTypeScript, script->GetName()));
}

// The position found is of no interest, only whether the name is in the table; a null name is
// never a word.
bool IsWord(const Script::WordTable& words, const char* name) {
    u32 index;
    return name && words.SearchIndex(String(name), index);
}

// Joins package and member with a dot, so "object" and "getName" give "object.getName". Members of
// the same name in two packages therefore get different keys.
String DependencyKey(const char* package, const char* member) {
    String key(package);
    key += ".";
    key += member;
    return key;
}
}  // namespace

bool AIModel::Create(AIModel** out) {
    if (!out) return false;
    if (!Alloc(*out, true, "EngineCore/HighLevel/AI/AIModel", __LINE__, Memory::kCategoryAI)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate AIModel");
        return false;
    }
    return true;
}

// Goes through RemoveEntries rather than the public RemoveAll methods, which would also call
// SetModified.
AIModel::~AIModel() { RemoveEntries(); }

// The counter is shared by all models, so two models do not get the same number until the 32 bits
// wrap. AIInstance::CallHandlerAt compares the revision before and after running scripts to learn
// whether a handler index it holds still fits the table. The counter is atomic, so models changed
// on different threads still draw different numbers.
void AIModel::NewRevision() {
    static std::atomic<u32> lastRevision(0);
    iRevision = ++lastRevision;
}

// Searches by text and notes a hit in a small table, in the slot chosen by the address of the
// name, not by its characters. Addresses 0x1040 to 0x1047 all shift to 520 and share a slot, where
// the later hit replaces the earlier one. The revision is stored with the index because the index
// holds only for the handler table of that revision. A miss is not noted.
bool AIModel::SearchHandler(const char* name, u32& index) const {
    if (!oHandlers.SearchText(name, index)) return false;
    FoundName& found = aFoundHandlers[(reinterpret_cast<uintptr_t>(name) >> 3) % kFoundHandlerSlots];
    found.pName = name;
    found.iRevision = iRevision;
    found.iIndex = index;
    return true;
}

void AIModel::RemoveEntries() {
    NewRevision();
    oVariables.RemoveAll(true);
    oFunctions.RemoveAll(true);
    oStates.RemoveAll(true);
    oHandlers.RemoveAll(true);
}

// The base class stores the name first, because the Lua name is worked out from GetName.
void AIModel::SetName(const String& name) {
    Resource::SetName(name);
    ComputeLuaNameAndNamespaces();
}

// Splits the name at its last slash: "Game/AI/Enemy" has it at 7, which gives the single namespace
// "Game/AI" and the Lua name "Enemy". A plain "Enemy" has no namespace. Calls into Lua are
// addressed by these two values, so a rename also takes a new revision.
void AIModel::ComputeLuaNameAndNamespaces() {
    NewRevision();
    aNamespaces.RemoveAll();
    const String& name = GetName();
    const u32 slash = name.FindLast("/");
    if (slash == kInvalidIndex) {
        sLuaName = name;
        return;
    }
    aNamespaces.Add(name.Left(slash));
    sLuaName = name.Mid(slash + 1, kInvalidIndex);
}

// An instance holds its runtime values by position in this table, and they are made anew in
// AIInstance::RebuildVariablesMapping, not here.
void AIModel::RemoveAllVariables() {
    oVariables.RemoveAll(true);
    SetModified();
}

void AIModel::RemoveAllFunctions() {
    oFunctions.RemoveAll(true);
    SetModified();
}

void AIModel::RemoveAllStates() {
    oStates.RemoveAll(true);
    SetModified();
}

void AIModel::RemoveAllHandlers() {
    oHandlers.RemoveAll(true);
    SetModified();
}

// The model is marked modified even when no variable has that name; the other removals by name do
// the same.
void AIModel::RemoveVariable(const String& name) {
    oVariables.Remove(name);
    SetModified();
}

void AIModel::RemoveFunction(const String& name) {
    oFunctions.Remove(name);
    SetModified();
}

// The initial state's name is left as it is. If it named this state, AIInstance::SetModel finds no
// index and starts at -1, and CallState with that name returns false.
void AIModel::RemoveState(const String& name) {
    oStates.Remove(name);
    SetModified();
}

void AIModel::RemoveHandler(const String& name) {
    oHandlers.Remove(name);
    SetModified();
}

void AIModel::RemoveFunctionAt(u32 index) {
    oFunctions.RemoveAt(index);
    SetModified();
}

// Instances keep their current state as an index into this table, so a removal can change which
// state that index means. The index passed in is not checked here.
void AIModel::RemoveStateAt(u32 index) {
    oStates.RemoveAt(index);
    SetModified();
}

void AIModel::RemoveHandlerAt(u32 index) {
    oHandlers.RemoveAt(index);
    SetModified();
}

// Kept as a name, not an index, so it still means the same state after others are added or
// removed; instances look it up again when they need it.
void AIModel::SetStateAsInitial(u32 index) {
    sInitialState = oStates.GetKeyAt(index);
    SetModified();
}

// The variable setters all reach their entry through EditVariableAt and, unlike the removals
// above, do not call SetModified themselves.
void AIModel::SetVariableType(u32 index, AIVariable::Type type) { EditVariableAt(index).oValue.SetType(type); }

void AIModel::SetVariableDescription(u32 index, const String& description) {
    EditVariableAt(index).sDescription = description;
}

void AIModel::SetVariableDesignerViewType(u32 index, u8 viewType) {
    EditVariableAt(index).iDesignerViewType = viewType;
}

void AIModel::SetVariableDesignerViewParams(u32 index, const String& params) {
    EditVariableAt(index).sDesignerViewParams = params;
}

// The flag is stored the other way round: exposing clears kFlagHidden and hiding sets it, so flags
// of 0 mean exposed. The other bits are kept.
void AIModel::SetVariableExposedToDesigners(u32 index, bool exposed) {
    AIVariableTemplate& variable = EditVariableAt(index);
    variable.iFlags = static_cast<u8>(exposed ? variable.iFlags & ~AIVariableTemplate::kFlagHidden
                                              : variable.iFlags | AIVariableTemplate::kFlagHidden);
}

void AIModel::SetVariableBooleanInitValue(u32 index, bool value) { EditVariableAt(index).oValue.SetBooleanValue(value); }

void AIModel::SetVariableNumberInitValue(u32 index, float value) { EditVariableAt(index).oValue.SetNumberValue(value); }

void AIModel::SetVariableStringInitValue(u32 index, const String& value) {
    EditVariableAt(index).oValue.SetStringValue(value);
}

void AIModel::SetVariableTableInitValue(u32 index, const AIVariable::Table& value) {
    AIVariable& variable = EditVariableAt(index).oValue;
    // The type is set first, since the variable may hold another type and then has no table to
    // fill.
    variable.SetType(AIVariable::kTypeTable);
    AIVariable::Table* table = variable.GetTableValue();
    // Given the variable's own table, the emptying below would destroy the elements about to be
    // copied.
    if (!table || table == &value) return;
    table->RemoveAll();
    for (const AIVariable& element : value) table->Add(element);
}

void AIModel::SetVariableHashTableInitValue(u32 index, const AIVariable::Hashtable& value) {
    AIVariable& variable = EditVariableAt(index).oValue;
    variable.SetType(AIVariable::kTypeHashtable);
    AIVariable::Hashtable* hashtable = variable.GetHashtableValue();
    if (hashtable) hashtable->Copy(value);
}

void AIModel::SetVariableXMLObjectInitValue(u32 index, const XMLObject& value) {
    AIVariable& variable = EditVariableAt(index).oValue;
    variable.SetType(AIVariable::kTypeXML);
    XMLObject* xml = variable.GetXMLValue();
    if (!xml || xml == &value) return;
    // A value that has a template is rebuilt from that template alone, and the source's document
    // is not copied. SearchReferencedResources finds XML resources through the template, so this
    // keeps the reference visible to it.
    if (Resource* xmlTemplate = value.GetXMLTemplate())
        xml->CreateFromResource(xmlTemplate);
    else
        xml->GetDocument().Copy(&value.GetDocument());
}

// A model also counts as modified when a script it uses has changed, even if its own tables have
// not. That case walks every state, function and handler on each call.
bool AIModel::HasBeenModified() const {
    if (Resource::HasBeenModified()) return true;
    // Only the scripts: the search lists XML resources whether they changed or not.
    ResourceRefList scratch;
    // The list is thrown away; the answer is whether anything was added to it.
    return SearchReferencedResources(kTypeScript, scratch, true, false);
}

// Returns whether anything was appended; types other than script, XML and all append nothing. The
// last parameter is ignored.
bool AIModel::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const {
    bool appended = false;
    if (type == kTypeScript || type == kTypeAll) {
        for (const AIState& state : oStates.GetValues()) {
            // The |= evaluates its right side each time, so adding goes on after the first
            // success; a short-circuiting || would stop there.
            appended |= AddScriptReference(list, state.GetOnEnterScript(), modifiedOnly);
            appended |= AddScriptReference(list, state.GetOnLoopScript(), modifiedOnly);
            appended |= AddScriptReference(list, state.GetOnLeaveScript(), modifiedOnly);
        }
        for (const AIFunction& function : oFunctions.GetValues())
            appended |= AddScriptReference(list, function.GetScript(), modifiedOnly);
        for (const AIHandler& handler : oHandlers.GetValues())
            appended |= AddScriptReference(list, handler.GetScript(), modifiedOnly);
    }
    if (type == kTypeXML || type == kTypeAll) {
        for (const AIVariableTemplate& variable : oVariables.GetValues()) {
            const XMLObject* xml = variable.oValue.GetXMLValue();
            // Variables of other types give no XML value, and a document without a template names
            // no resource.
            const Resource* xmlTemplate = xml ? xml->GetXMLTemplate() : nullptr;
            if (xmlTemplate) appended |= list.Add(ResourceRef(kTypeXML, xmlTemplate->GetName()));
        }
    }
    return appended;
}

// Replaces the list's content with the scripts that have something to run, leaving out those
// flagged empty, which SearchReferencedResources does list. A script used in two places appears
// twice, and no reference is added to the scripts. False when none is found.
bool AIModel::SearchReferencedScripts(Array<Script*, 0>& scripts) const {
    scripts.RemoveAll();
    auto add = [&scripts](Script* script, bool empty) {
        if (script && !empty) scripts.Add(script);
    };
    for (const AIState& state : oStates.GetValues()) {
        add(state.GetOnEnterScript(), state.iFlags & AIState::kFlagOnEnterEmpty);
        add(state.GetOnLoopScript(), state.iFlags & AIState::kFlagOnLoopEmpty);
        add(state.GetOnLeaveScript(), state.iFlags & AIState::kFlagOnLeaveEmpty);
    }
    for (const AIFunction& function : oFunctions.GetValues()) add(function.GetScript(), false);
    for (const AIHandler& handler : oHandlers.GetValues()) add(handler.GetScript(), handler.IsEmpty());
    return !scripts.IsEmpty();
}

// Finds the API members in use by looking for their names among the strings in the compiled
// chunks. Package and member need not occur together: "object" in one script and "getName" in
// another still yield "object.getName", so the result can name more than is called.
bool AIModel::RebuildAPIDependencies(const ScriptAPI* api) {
    oAPIFunctions.RemoveAll(true);
    oAPIConstants.RemoveAll(true);
    Array<Script*, 0> scripts;
    // With no API or no scripts both tables stay empty, which still counts as success.
    if (!api || !SearchReferencedScripts(scripts)) return true;
    Script::WordTable words;
    for (const Script* script : scripts) {
        // A script without byte code adds no words, so run this while the chunks are loaded.
        if (script->GetByteCode().GetSize() > 0) script->FindStringsInByteCode(kMinWordLength, kMaxWordLength, words);
    }
    for (u32 p = 0; p < api->GetPackageCount(); ++p) {
        const ScriptAPIPackage* package = api->GetPackageAt(p);
        const char* packageName = package->GetName();
        // A package whose own name never occurs is passed over with all its members.
        if (!IsWord(words, packageName)) continue;
        for (u32 i = 0; i < package->GetFunctionsCount(); ++i) {
            const ScriptAPIFunction* row = package->GetFunctionAt(i);
            // The entry is made from pointers into the API description, not from copies of its
            // rows.
            if (IsWord(words, row->szName))
                oAPIFunctions.Add(DependencyKey(packageName, row->szName), APIFunctionsDependency{package, row});
        }
        for (u32 i = 0; i < package->GetConstantsCount(); ++i) {
            const ScriptAPIConstant* row = package->GetConstantAt(i);
            if (IsWord(words, row->szName))
                oAPIConstants.Add(DependencyKey(packageName, row->szName), APIConstantsDependency{package, row});
        }
    }
    return true;
}

// Releases the byte code of every script, including those flagged empty. The flag makes further
// calls return at once while it is set, so a script attached meanwhile is not visited.
void AIModel::UnloadAllScripts() {
    if (iRuntimeFlags & kRuntimeFlagScriptsUnloaded) return;
    auto unload = [](Script* script) {
        if (script) script->ReleaseByteCode();
    };
    for (const AIState& state : oStates.GetValues()) {
        unload(state.GetOnEnterScript());
        unload(state.GetOnLoopScript());
        unload(state.GetOnLeaveScript());
    }
    for (const AIFunction& function : oFunctions.GetValues()) unload(function.GetScript());
    for (const AIHandler& handler : oHandlers.GetValues()) unload(handler.GetScript());
    iRuntimeFlags |= kRuntimeFlagScriptsUnloaded;
}

// Checks only against the engine's own events: "onInit" is refused, while "onOpenDoor" and even an
// empty name pass. Whether a model already has a handler of that name is not looked at.
bool AIModel::IsValidCustomHandlerName(const String& name) {
    for (const char* reserved : kReservedHandlerNames) {
        if (name == String(reserved)) return false;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
