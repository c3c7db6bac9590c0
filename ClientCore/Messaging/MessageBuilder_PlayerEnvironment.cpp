// The users' environment half of the message builder: the "VE" document of a user's environment
// variables, written for the environment server and read back into the user.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/LowLevel/Core/XML/XMLNode.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Stored in an empty environment so that it exists all the same.
const char kDummyVariable[] = "__Dummy__";

// The terminating zero is not copied, so successive pieces join into one text.
void Append(Buffer* out, const char* text) { out->AddData(static_cast<u32>(std::strlen(text)), text); }

// Markup characters become references, so that any name or string reads back as written.
void AppendEscaped(Buffer* out, const char* text, u32 length) {
    // start marks the first byte not yet copied, so plain runs are added in one piece. For "a<b"
    // the loop stops at i = 1, adds "a" and "&lt;" and sets start to 2; the call after the loop
    // then adds the last byte, "b".
    u32 start = 0;
    for (u32 i = 0; i < length; ++i) {
        const char* reference = nullptr;
        switch (text[i]) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            case '\'':
                reference = "&apos;";
                break;
            default:
                // This continues the for loop, not the switch: a plain character skips the flush
                // below and stays in the pending run.
                continue;
        }
        out->AddData(i - start, text + start);
        Append(out, reference);
        start = i + 1;
    }
    out->AddData(length - start, text + start);
}

void AppendEscaped(Buffer* out, const String& text) { AppendEscaped(out, text.GetText(), text.GetCharCount()); }

// The type attribute's text, or kTypeXML + 1 for none the reader knows.
u32 ReadType(const String& text) {
    // The writer puts the number of GetType() into this attribute, so the digits here must keep
    // matching the enum or saved values come back as another type. The words are only read, not
    // written, by this code.
    if (text == "1" || text == "NUMBER") return AIVariable::kTypeNumber;
    if (text == "2" || text == "STRING") return AIVariable::kTypeString;
    if (text == "3" || text == "BOOLEAN") return AIVariable::kTypeBoolean;
    if (text == "4") return AIVariable::kTypeTable;
    // No case of the switch in XMLToAiVariableValue takes this result, so the value there stays as
    // the caller passed it.
    return AIVariable::kTypeXML + 1;
}

// A null selection writes every variable. A selection that matches nothing still gives a complete,
// empty VE element and true; false means only that the user or the buffer is null.
bool AppendEnvironment(const GamePlayer* user, const String& environmentName, const String* selection, Buffer* out) {
    if (!user || !out) return false;
    const GamePlayer::Environment::VariableTable& variables = user->GetEnvironment().hVariables;
    // About 100 bytes per variable are reserved ahead to save reallocations. It is an estimate,
    // not a limit, as AiVariableValueToXML reserves again for each value.
    out->ReserveGeometric(out->GetSize() + 100 * variables.GetCount());
    char start[32];
    // The fixed text takes 12 characters and a u32 at most 10 digits, so with the terminator 23 of
    // the 32 bytes are used. The name has no such bound and is therefore added separately,
    // escaped.
    std::snprintf(start, sizeof(start), "<VE i=\"%u\" n=\"", user->GetID());
    Append(out, start);
    AppendEscaped(out, environmentName);
    Append(out, "\">");
    // A single '*' anywhere turns the whole selection into a pattern for Match. Without one it
    // must equal the name exactly, so "a,b" selects a variable named "a,b" and not two variables.
    const bool wildcard = selection && selection->FindFirstOf("*", 0) != kInvalidIndex;
    for (u32 i = 0; i < variables.GetCount(); ++i) {
        const String& name = variables.GetKeyAt(i);
        if (selection && !(wildcard ? name.Match(selection->GetText(), 0, true) : name == *selection)) continue;
        MessageBuilder::AiVariableValueToXML(&variables.GetValueAt(i), name, out);
    }
    Append(out, "</VE>");
    return true;
}

}  // namespace

// Every check that can fail comes before the first change, so a false result leaves the user
// untouched. The loop only sets variables: it removes none that the document does not mention.
bool MessageBuilder::GamePlayerEnvironmentLoad(const XMLNode* element, Game* game) {
    if (!element || !game) return false;
    const String idText = FirstAttribute(element, "i", "userId");
    // Left unset until ReadUserID succeeds; the empty test before it and the return after it keep
    // an unset id from being used.
    u32 id;
    if (idText.IsEmpty() || !ReadUserID(idText, &id)) return false;
    GamePlayer* user = game->GetPlayer(id);
    if (!user) return false;
    user->SetEnvironmentName(FirstAttribute(element, "n", "name"));
    for (u32 i = 0; i < element->GetChildCount(); ++i) {
        const XMLNode* child = element->GetChild(i);
        if (child->GetKind() != XMLNode::kKindElement) continue;
        AIVariable value;
        const String name = XMLToAiVariableValue(&value, child);
        // A child with another element name or an unknown type leaves the value unset, and such a
        // child is skipped without failing the load.
        if (value.GetType() != AIVariable::kTypeNil) user->SetEnvironmentVariable(name, value);
    }
    // The nil value is passed on directly, because the type test in the loop would have dropped
    // it.
    if (element->GetChildCount() == 0) user->SetEnvironmentVariable(kDummyVariable, AIVariable());
    return true;
}

// The value comes back through the pointer and the name as the result. For null arguments or an
// element that is neither "V" nor "Var" the result is empty and the value is not touched.
String MessageBuilder::XMLToAiVariableValue(AIVariable* value, const XMLNode* element) {
    if (!value || !element || !(element->GetName() == "V" || element->GetName() == "Var")) return String();
    const String& text = element->GetValue();
    switch (ReadType(FirstAttribute(element, "t", "type"))) {
        case AIVariable::kTypeNumber:
            // strtod takes the longest leading number and gives 0 when there is none, so malformed
            // text reads as 0 and does not fail.
            value->SetNumberValue(static_cast<float>(std::strtod(text.GetText(), nullptr)));
            break;
        case AIVariable::kTypeString:
            value->SetStringValue(text);
            break;
        case AIVariable::kTypeBoolean:
            // Any text other than these two, an empty one included, reads as false.
            value->SetBooleanValue(text == "1" || text == "true");
            break;
        case AIVariable::kTypeTable: {
            // The type is set before the table is asked for, and the loop condition covers a null
            // table.
            value->SetType(AIVariable::kTypeTable);
            AIVariable::Table* table = value->GetTableValue();
            for (u32 i = 0; table && i < element->GetChildCount(); ++i) {
                const XMLNode* child = element->GetChild(i);
                if (child->GetKind() != XMLNode::kKindElement) continue;
                AIVariable item;
                // The returned name is dropped, as items are kept by position. An item that cannot
                // be read is still added below, so the items after it keep their places.
                XMLToAiVariableValue(&item, child);
                table->Add(item);
            }
            break;
        }
        default:
            break;
    }
    return FirstAttribute(element, "n", "name");
}

bool MessageBuilder::BuildGamePlayerEnvironmentSave_XML(const GamePlayer* user, const String& environmentName,
                                                        Buffer* out) {
    return AppendEnvironment(user, environmentName, nullptr, out);
}

// The text is one name or one pattern with '*', applied to each variable name by
// AppendEnvironment.
bool MessageBuilder::BuildGamePlayerEnvironmentVariableSave_XML(const GamePlayer* user, const String& environmentName,
                                                                const String& variables, Buffer* out) {
    return AppendEnvironment(user, environmentName, &variables, out);
}

void MessageBuilder::AppendEscapedText(Buffer* out, const String& text) {
    if (out) AppendEscaped(out, text);
}

// Writes one V element and calls itself for table items, so tables nest to any depth. A type
// without a case below gives an element with its type number and no content.
void MessageBuilder::AiVariableValueToXML(const AIVariable* value, const String& name, Buffer* out) {
    if (!value || !out) return;
    out->ReserveGeometric(out->GetSize() + 100);
    // Used for the type prefix and again for the number; "%.9g" needs far less than 64 characters
    // even with sign and exponent.
    char number[64];
    std::snprintf(number, sizeof(number), "<V t=\"%u\" ", static_cast<unsigned>(value->GetType()));
    Append(out, number);
    if (!name.IsEmpty()) {
        Append(out, "n=\"");
        AppendEscaped(out, name);
        Append(out, "\" ");
    }
    Append(out, ">");
    switch (value->GetType()) {
        case AIVariable::kTypeNumber:
            // Nine significant digits give every float back exactly (1e-07 included), where six
            // decimals would round small numbers to 0.
            std::snprintf(number, sizeof(number), "%.9g", static_cast<double>(value->GetNumberValue()));
            Append(out, number);
            break;
        case AIVariable::kTypeString:
            // The length is taken up to the first zero byte, so the string must be terminated and
            // ends there.
            AppendEscaped(out, value->GetStringValue(), static_cast<u32>(std::strlen(value->GetStringValue())));
            break;
        case AIVariable::kTypeBoolean:
            Append(out, value->GetBooleanValue() ? "true" : "false");
            break;
        case AIVariable::kTypeTable:
            if (const AIVariable::Table* table = value->GetTableValue()) {
                // Items are written in table order with an empty name, which leaves out the "n"
                // attribute.
                for (const AIVariable& item : *table) AiVariableValueToXML(&item, String(), out);
            }
            break;
        default:
            break;
    }
    Append(out, "</V>");
}

}  // namespace ClientCore
}  // namespace Velmora
