// The "string" package's native bindings, over AIScriptAPIString and AIScriptAPIStringFormat as
// their script twins; texts come back in the native string pool.
#include <cstdio>

#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIString.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIStringFormat.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.h"
#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The format's arguments: the native values from the second one on; past argc a number reads 0
// and a text is missing, so nothing past the caller's array is read.
class NativeFormatArguments : public AIScriptAPIStringFormat::Arguments {
public:
    // Only borrows the caller's array, so it must not outlive the call; format builds it as a
    // temporary for that reason.
    NativeFormatArguments(int argc, const KVEX::AIVariable* args) : iCount(argc), pArgs(args) {}
    // Index 0 is the first value after the format text, that is args[1]. With argc 3, indexes 0
    // and 1 reach args[1] and args[2], and index 2 lies past the end.
    float GetNumber(u32 index) const override { return ReadNativeNumber(iCount, pArgs, Position(index)); }
    u32 GetInteger(u32 index) const override { return ReadNativeInteger(iCount, pArgs, Position(index)); }
    // The text returned is either the argument's own string or buffer, so it stays valid only as
    // long as both do.
    const char* GetText(u32 index, char (&buffer)[32]) const override {
        const KVEX::AIVariable& value = NativeArgument(iCount, pArgs, Position(index));
        // A string value with a null pointer is a present but empty text, unlike the nullptr
        // below, which means no text at all.
        if (value.iTag == KVEX::AIVariable::kTagString) return value.szString ? value.szString : "";
        if (value.iTag != KVEX::AIVariable::kTagNumber) return nullptr;
        // "%g" takes its decimal point from the C locale; without this guard 0.5 could come out as
        // "0,5" on some machines.
        const ScopedCLocale locale;
        // "%g" keeps six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06". The
        // longest such text fits well within the 32 bytes.
        snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value.fNumber));
        return buffer;
    }

private:
    // Beyond every argument for an index that does not fit.
    static int Position(u32 index) { return index < 0x7FFFFFFEu ? static_cast<int>(index) + 1 : -1; }

    int iCount;
    const KVEX::AIVariable* pArgs;
};

// The mask admits the table kind alone, which is what makes the downcast valid. Callers must test
// the result for null before using it.
AIVariable::Table* ReadNativeTable(int argc, const KVEX::AIVariable* args, int index) {
    return static_cast<AIVariable::Table*>(ReadNativeHandle(argc, args, index, 1u << AIStack::kHandleTable));
}
}  // namespace

// The operation is a template argument and the raw argument and result blocks are passed straight
// on, so a binding of this form holds no conversion of its own. Rows with two results, a nil
// result, a table or a variable argument list are written out further down.
int KVEX_AIScriptAPI_string_isEmpty(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::IsEmpty>(argc, args, results);
}
int KVEX_AIScriptAPI_string_getLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::GetLength>(argc, args, results);
}
int KVEX_AIScriptAPI_string_getByte(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::GetByte>(argc, args, results);
}
int KVEX_AIScriptAPI_string_compare(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Compare>(argc, args, results);
}
int KVEX_AIScriptAPI_string_contains(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Contains>(argc, args, results);
}
int KVEX_AIScriptAPI_string_findFirst(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::FindFirst>(argc, args, results);
}
int KVEX_AIScriptAPI_string_replace(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Replace>(argc, args, results);
}
int KVEX_AIScriptAPI_string_getSubString(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::GetSubString>(argc, args, results);
}
int KVEX_AIScriptAPI_string_lower(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Lower>(argc, args, results);
}
int KVEX_AIScriptAPI_string_upper(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Upper>(argc, args, results);
}
int KVEX_AIScriptAPI_string_reverse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Reverse>(argc, args, results);
}
int KVEX_AIScriptAPI_string_crc32(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Crc32>(argc, args, results);
}
int KVEX_AIScriptAPI_string_md5(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Md5>(argc, args, results);
}
int KVEX_AIScriptAPI_string_sha1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::Sha1>(argc, args, results);
}
int KVEX_AIScriptAPI_string_hmacsha1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::HMACSha1>(argc, args, results);
}
int KVEX_AIScriptAPI_string_encodeHTML(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::EncodeHTML>(argc, args, results);
}
int KVEX_AIScriptAPI_string_decodeHTML(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::DecodeHTML>(argc, args, results);
}
int KVEX_AIScriptAPI_string_encodeURL(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::EncodeURL>(argc, args, results);
}
int KVEX_AIScriptAPI_string_decodeURL(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::DecodeURL>(argc, args, results);
}
int KVEX_AIScriptAPI_string_encodeBase64(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::EncodeBase64>(argc, args, results);
}
int KVEX_AIScriptAPI_string_encodeUTF8(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIString::EncodeUTF8>(argc, args, results);
}

// Gives two results whether or not there is a match, so a caller can read both slots without
// testing the count.
int KVEX_AIScriptAPI_string_findFirstMatching(AISCRIPTAPI_NATIVE_PARAMETERS) {
    u32 start = 0;
    u32 length = 0;
    // The miss is written as a number because -1 has no place in the unsigned start.
    if (!AIScriptAPIString::FindFirstMatching(ReadNativeText(argc, args, 0), ReadNativeText(argc, args, 1),
                                              ReadNativeInteger(argc, args, 2), start, length))
        return WriteNativeNumber(results[0], -1.0f) + WriteNativeNumber(results[1], 0.0f);
    // The writers' return values add up to the result count. The order in which the two operands
    // run is unspecified, which does no harm as they write to different slots.
    return WriteNativeCount(results[0], start) + WriteNativeCount(results[1], length);
}

// Nil keeps a text that is no number apart from the text "0", which gives the number 0.
int KVEX_AIScriptAPI_string_toNumber(AISCRIPTAPI_NATIVE_PARAMETERS) {
    float value = 0.0f;
    if (!AIScriptAPIString::ToNumber(ReadNativeText(argc, args, 0), value)) return WriteNativeNil(results[0]);
    return WriteNativeNumber(results[0], value);
}

// The boolean is the only result; the pieces go into the caller's table, argument 1, while the
// separator is argument 2.
int KVEX_AIScriptAPI_string_explode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    AIVariable::Table* table = ReadNativeTable(argc, args, 1);
    // The && stops before *table is formed when argument 1 is no table handle, so the result is
    // then false.
    return WriteNativeBoolean(results[0], table && AIScriptAPIString::Explode(ReadNativeText(argc, args, 0), *table,
                                                                              ReadNativeText(argc, args, 2)));
}

int KVEX_AIScriptAPI_string_format(AISCRIPTAPI_NATIVE_PARAMETERS) {
    Array<char, Memory::kCategoryStrings> text;
    // The temporary argument reader lives until the end of this statement, which covers the whole
    // Format call.
    AIScriptAPIStringFormat::Format(ReadNativeText(argc, args, 0).GetText(), NativeFormatArguments(argc, args), text);
    // The pool copy ends at the NUL added here (a %c of 0 ends it sooner for a reader).
    if (text.IsEmpty() || text.Add(0) == kInvalidIndex) return WriteNativeString(results[0], "");
    // The slot is reset before the tag and pointer are set by hand, so nothing of its earlier
    // value remains.
    results[0].SetNilValue();
    results[0].iTag = KVEX::AIVariable::kTagString;
    // The count includes the NUL just added: "abc" is copied as 4 characters. Passing the length,
    // not just the pointer, copies the text whole even if it holds a zero. The pool's copy is
    // needed because text is freed on return.
    results[0].szString = KVEX::AIVariable::GetStringPoolBufferAndCopy(text.GetCount(), text.GetItems());
    return 1;
}

}  // namespace EngineCore
}  // namespace Velmora
