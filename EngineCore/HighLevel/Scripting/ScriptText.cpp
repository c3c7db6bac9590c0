// Script: the stripped form of a source text, the parsers of its first function definition, of
// its returns and local names, and the renamings of that definition.
#include <cstring>

#include "EngineCore/HighLevel/Scripting/Script.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kMaxIdentifierLength = 63;
const char* const kFunctionMark = "function ";
constexpr u32 kFunctionMarkLength = 9;

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsIdentifierChar(char c) { return IsLetterOrDigit(c) || c == '_'; }
// Two of these separated by blanks keep one space between them.
bool IsWordChar(char c) { return IsIdentifierChar(c) || c == '-'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// Where a keyword may stand: at the start, or after a blank or ')'.
bool IsKeywordStart(const char* text, u32 at) { return at == 0 || IsBlank(text[at - 1]) || text[at - 1] == ')'; }

// The identifier characters from at (at most 63), as a name; at moves past them.
String ReadIdentifier(const char* text, u32 count, u32& at) {
    const u32 start = at;
    while (at < count && at - start < kMaxIdentifierLength && IsIdentifierChar(text[at])) ++at;
    String name;
    name.AddData(at - start, text + start);
    return name;
}

void SkipSpaces(const char* text, u32 count, u32& at) {
    while (at < count && text[at] == ' ') ++at;
}

// The first function definition's table name span [begin, dot) and the dot's position.
bool FindMetatableSpan(const String& text, u32& begin, u32& dot) {
    const u32 function = text.FindFirst(kFunctionMark);
    if (function == kInvalidIndex) return false;
    dot = text.FindFirst(".", function);
    if (dot == kInvalidIndex) return false;
    begin = function + kFunctionMarkLength;
    return begin <= dot;
}

// The first function definition's name span [begin, end): after its dot, up to the first space
// or '(' that follows (a '(' must follow).
bool FindNameSpan(const String& text, u32& begin, u32& end) {
    u32 tableBegin, dot;
    if (!FindMetatableSpan(text, tableBegin, dot)) return false;
    const u32 paren = text.FindFirst("(", dot + 1);
    if (paren == kInvalidIndex) return false;
    const u32 space = text.FindFirst(" ", dot + 1);
    begin = dot + 1;
    end = space < paren ? space : paren;
    return true;
}

// The stripping scan of BuildStrippedText.
class Stripper {
public:
    Stripper(const String& text, bool stripStrings, bool stripLineBreaks)
        : pText(text.GetText()),
          iCount(text.GetCharCount()),
          iExamined(iCount),
          bStripStrings(stripStrings),
          bStripLineBreaks(stripLineBreaks) {
        // A line break that ends the text is not examined, so texts that end with one (as the
        // authoring operations write them) and the same texts without it strip alike.
        if (iExamined > 0 && IsLineBreak(pText[iExamined - 1])) --iExamined;
    }

    String Run() {
        for (u32 i = 0; i < iExamined; ++i) {
            switch (eMode) {
                case kLineComment:
                    LineComment(i);
                    break;
                case kBlockComment:
                    BlockComment(i);
                    break;
                case kCode:
                    Code(i);
                    break;
            }
        }
        return sOut;
    }

private:
    enum Mode { kCode, kLineComment, kBlockComment };

    // An examined character, 0 past them.
    char At(u32 i) const { return i < iExamined ? pText[i] : 0; }
    // Whether the CR at i is directly followed by a LF (examined or not).
    bool IsCRLF(u32 i) const { return pText[i] == '\r' && i + 1 < iCount && pText[i + 1] == '\n'; }

    void Emit(char c) {
        sOut += c;
        cLast = c;
    }
    // A line break inside a comment: one LF (CR LF counting once) unless line breaks are dropped.
    void CommentLineBreak(u32& i) {
        if (IsCRLF(i)) ++i;
        if (!bStripLineBreaks) Emit('\n');
    }

    void LineComment(u32& i) {
        if (!IsLineBreak(pText[i])) return;
        CommentLineBreak(i);
        eMode = kCode;
    }

    void BlockComment(u32& i) {
        const char c = pText[i];
        if (c == ']' && At(i + 1) == ']') {
            ++i;
            eMode = kCode;
        } else if (IsLineBreak(c)) {
            CommentLineBreak(i);
        }
    }

    void Code(u32& i) {
        const char c = pText[i];
        if (cQuote) {
            if (c != cQuote || (i > 0 && pText[i - 1] == '\\')) {
                if (!bStripStrings) Emit(c);
                return;
            }
            // The closing quote is code again.
            cQuote = 0;
        } else if (c == '\'' || c == '"') {
            cQuote = c;
            if (bStripStrings)
                sOut += c;
            else
                Emit(c);
            return;
        } else if (c == '-' && At(i + 1) == '-') {
            eMode = At(i + 2) == '[' && At(i + 3) == '[' ? kBlockComment : kLineComment;
            ++i;
            return;
        }
        const bool blank = c == ' ' || c == '\t' || IsCRLF(i) || (bStripLineBreaks && IsLineBreak(c));
        if (!blank) {
            Emit(c);
        } else if (IsWordChar(cLast) && IsWordChar(At(i + 1))) {
            Emit(' ');
        }
    }

    const char* pText;
    u32 iCount;
    u32 iExamined;
    bool bStripStrings;
    bool bStripLineBreaks;
    Mode eMode = kCode;
    // The quote of the string being read, 0 outside strings.
    char cQuote = 0;
    // The last character emitted, 0 for none.
    char cLast = 0;
    String sOut;
};
}  // namespace

String Script::BuildStrippedText(const String& text, bool stripStrings, bool stripLineBreaks) {
    return Stripper(text, stripStrings, stripLineBreaks).Run();
}

bool Script::FindFunctionMetatable(const String& text, String& out) {
    out.Empty();
    u32 begin, dot;
    if (FindMetatableSpan(text, begin, dot)) out = text.Mid(begin, dot - begin);
    return !out.IsEmpty();
}

bool Script::FindFunctionName(const String& text, String& out) {
    out.Empty();
    u32 begin, end;
    if (FindNameSpan(text, begin, end)) out = text.Mid(begin, end - begin);
    return !out.IsEmpty();
}

bool Script::FindFunctionParameters(const String& text, NameList& out) {
    out.RemoveAll();
    const u32 function = text.FindFirst(kFunctionMark);
    if (function == kInvalidIndex) return false;
    const u32 paren = text.FindFirst("(", function);
    if (paren == kInvalidIndex || paren == 0) return false;
    const char* chars = text.GetText();
    const u32 count = text.GetCharCount();
    for (u32 at = paren; at < count;) {
        while (at < count && std::strchr(" (,\t\n\r", chars[at]) && chars[at]) ++at;
        const String name = ReadIdentifier(chars, count, at);
        if (!name.IsEmpty()) out.Add(name);
        if (at < count && chars[at] == ')') break;
        ++at;
    }
    return !out.IsEmpty();
}

bool Script::FindFunctionReturns(const String& text, u32& out) {
    out = 0;
    const String stripped = BuildStrippedText(text, true, false);
    const char* chars = stripped.GetText();
    const u32 count = stripped.GetCharCount();
    for (u32 at = stripped.FindFirst("return"); at != kInvalidIndex; at = stripped.FindFirst("return", at + 1)) {
        const u32 after = at + 6;
        if (!IsKeywordStart(chars, at)) continue;
        if (after < count && !IsBlank(chars[after]) && chars[after] != '"' && chars[after] != '(') continue;
        u32 commas = 0;
        int depth = 0;
        bool something = false;
        for (u32 i = after; i < count; ++i) {
            const char c = chars[i];
            if (IsLineBreak(c) || c == ';') break;
            if (c == 'e' && i + 3 <= count && std::memcmp(chars + i, "end", 3) == 0 &&
                (i + 3 == count || IsBlank(chars[i + 3])))
                break;
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0) ++commas;
            if (c != ' ' && c != '\t') something = true;
        }
        const u32 values = commas + (something ? 1 : 0);
        if (values > out) out = values;
    }
    return out > 0;
}

bool Script::FindLocalVariables(const String& text, NameList& out) {
    out.RemoveAll();
    const char* chars = text.GetText();
    const u32 count = text.GetCharCount();
    auto addName = [&out](const String& name) {
        if (!name.IsEmpty() && out.Find(name) == kInvalidIndex) out.Add(name);
    };
    // Occurrences of keyword standing alone, each handed the position after it.
    auto forEachKeyword = [&](const char* keyword, u32 length, auto&& read) {
        for (u32 at = text.FindFirst(keyword); at != kInvalidIndex; at = text.FindFirst(keyword, at + 1)) {
            const u32 after = at + length;
            if (!IsKeywordStart(chars, at)) continue;
            if (after < count && !IsBlank(chars[after])) continue;
            read(after);
        }
    };
    forEachKeyword("local", 5, [&](u32 at) {
        for (;;) {
            SkipSpaces(chars, count, at);
            addName(ReadIdentifier(chars, count, at));
            SkipSpaces(chars, count, at);
            if (at >= count || chars[at] != ',') break;
            ++at;
        }
    });
    forEachKeyword("for", 3, [&](u32 at) {
        SkipSpaces(chars, count, at);
        addName(ReadIdentifier(chars, count, at));
    });
    return !out.IsEmpty();
}

bool Script::FindIfBodyIsEmpty(const String& text, bool& out) {
    out = false;
    const String stripped = BuildStrippedText(text, true, true);
    const u32 paren = stripped.FindFirst(")");
    const u32 end = stripped.FindLast("end");
    if (paren == kInvalidIndex || end == kInvalidIndex || paren > end) return false;
    out = true;
    const char* chars = stripped.GetText();
    for (u32 i = paren + 1; i < end; ++i) {
        if (!IsBlank(chars[i])) out = false;
    }
    return true;
}

bool Script::ReplaceFunctionName(const String& name) {
    u32 begin, end;
    if (name.IsEmpty() || !FindNameSpan(sSourceText, begin, end)) return false;
    sSourceText.RemoveData(begin, end - begin);
    sSourceText.InsertData(name, begin);
    return true;
}

bool Script::ReplaceFunctionMetatable(const String& name) {
    u32 begin, dot;
    if (name.IsEmpty() || !FindMetatableSpan(sSourceText, begin, dot)) return false;
    sSourceText.RemoveData(begin, dot - begin);
    sSourceText.InsertData(name, begin);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
