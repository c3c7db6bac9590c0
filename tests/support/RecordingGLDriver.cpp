// Recording GL driver: one generated recorder per slot of the table, with answering queries.
#include "tests/support/RecordingGLDriver.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace Velmora {
namespace Test {

using EngineCore::glDriver;

// Fills every used slot of the global GL driver table with a function that turns its arguments
// into text and hands that text to the driver currently alive. The table holds plain function
// pointers, which carry no object, so each recorder and fake finds its driver through the static
// pCurrent, set by the constructor and cleared by the destructor. Query functions are then
// replaced by fakes that answer from maps the test fills. Of these fakes, the ones that generate
// and delete query objects also record their call. With no current driver, calls are dropped and
// queries answer null or 0.
RecordingGLDriver* RecordingGLDriver::pCurrent = nullptr;

namespace {

// Recorders index this by slot number, so the leading null stands for slot 0 and the slot list has
// to run from 1 without gaps. Unused slots keep a null entry to hold their place.
const char* const kSlotNames[135] = {nullptr,
#define VELMORA_GL_CORE(slot, name) #name,
#define VELMORA_GL_EXTENSION(slot, name, extension) #name,
#define VELMORA_GL_UNUSED(slot) nullptr,
                                     VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
};

bool IsMatrixFunction(const char* name) {
    return std::strcmp(name, "glLoadMatrixf") == 0 || std::strcmp(name, "glMultMatrixf") == 0;
}

// A float pointer carries no length, so the function's name decides how many values are read: 16
// for the two matrix loads, 4 for the rest. A caller must therefore pass at least 4 readable
// floats even where GL would use one. Other pointers become "ptr" or "null", which keeps the text
// free of addresses that change from run to run.
template <typename T>
void AppendArgument(std::string& text, bool& first, const char* function, T value) {
    if constexpr (std::is_same_v<T, const GLfloat*>) {
        const size_t count = IsMatrixFunction(function) ? 16 : 4;
        RecordingGLDriver::Append(text, first, value ? std::vector<float>(value, value + count) : std::vector<float>());
    } else if constexpr (std::is_pointer_v<T>) {
        if (!first) text += ", ";
        first = false;
        text += value ? "ptr" : "null";
    } else {
        RecordingGLDriver::Append(text, first, static_cast<double>(value));
    }
}

template <int Slot, typename Signature>
struct Recorder;

// Splits the function pointer type into result and parameters, so that Call has exactly the
// signature its slot needs. The slot number makes each instance distinct and picks its name.
template <int Slot, typename R, typename... A>
struct Recorder<Slot, R (*)(A...)> {
    static R Call(A... args) {
        std::string text = std::string(kSlotNames[Slot]) + "(";
        [[maybe_unused]] bool first = true;
        (AppendArgument(text, first, kSlotNames[Slot], args), ...);
        if (RecordingGLDriver* driver = RecordingGLDriver::GetCurrent()) driver->Record(text + ")");
        // A function with a result returns its zero value, so a caller sees 0 or GL_FALSE from any
        // slot without a fake.
        if constexpr (!std::is_void_v<R>) return R();
    }
};

const GLubyte* FakeGetString(GLenum name) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    return reinterpret_cast<const GLubyte*>(driver ? driver->GetString(name) : nullptr);
}

// Copies the whole list that was set, so out must have room for all of it. A name never set writes
// a single 0 and leaves further elements alone.
void FakeGetIntegerv(GLenum name, GLint* out) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    const std::vector<GLint>* values = driver ? driver->GetIntegers(name) : nullptr;
    if (values)
        std::copy(values->begin(), values->end(), out);
    else
        *out = 0;
}

void FakeGetFloatv(GLenum name, GLfloat* out) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    const std::vector<GLfloat>* values = driver ? driver->GetFloats(name) : nullptr;
    if (values)
        std::copy(values->begin(), values->end(), out);
    else
        *out = 0.0f;
}

void FakeGetProgramiv(GLenum target, GLenum name, GLint* out) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    *out = driver ? driver->GetProgramLimit(target, name) : 0;
}

void FakeGetQueryiv(GLenum target, GLenum name, GLint* out) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    *out = driver ? driver->GetQueryLimit(target, name) : 0;
}

// The call as the generated recorders write it: the count, then the names' address.
std::string QueriesCall(const char* function, GLsizei count) {
    std::string text = RecordingGLDriver::Call(function, count);
    // Inserts before the closing bracket: "glGenQueriesARB(2)" becomes "glGenQueriesARB(2, ptr)".
    text.insert(text.size() - 1, ", ptr");
    return text;
}

void FakeGenQueries(GLsizei count, GLuint* names) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    if (driver) driver->Record(QueriesCall("glGenQueriesARB", count));
    for (GLsizei i = 0; i < count; ++i) names[i] = driver ? driver->GenerateQuery() : 0;
}

void FakeDeleteQueries(GLsizei count, const GLuint* names) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    if (!driver) return;
    driver->Record(QueriesCall("glDeleteQueriesARB", count));
    for (GLsizei i = 0; i < count; ++i) driver->DeleteQuery(names[i]);
}

void FakeGetQueryObjectuiv(GLuint query, GLenum name, GLuint* out) {
    RecordingGLDriver* driver = RecordingGLDriver::GetCurrent();
    *out = driver ? driver->ReadQuery(query, name) : 0;
}

}  // namespace

// The old table is copied before any slot changes. The fakes must be assigned after the slot list
// has expanded, since that pass puts a plain recorder in their slots too.
RecordingGLDriver::RecordingGLDriver() : oSaved(glDriver) {
    pCurrent = this;
// decltype only reads the type of the GL prototype, so the real function is neither called nor
// needed at link time.
#define VELMORA_GL_CORE(slot, name) glDriver.name = &Recorder<slot, decltype(&::name)>::Call;
#define VELMORA_GL_EXTENSION(slot, name, extension) glDriver.name = &Recorder<slot, decltype(&::name)>::Call;
#define VELMORA_GL_UNUSED(slot) glDriver.pUnused##slot = nullptr;
    VELMORA_GL_DRIVER_SLOTS
#undef VELMORA_GL_CORE
#undef VELMORA_GL_EXTENSION
#undef VELMORA_GL_UNUSED
    glDriver.glGetString = FakeGetString;
    glDriver.glGetIntegerv = FakeGetIntegerv;
    glDriver.glGetFloatv = FakeGetFloatv;
    glDriver.glGetProgramivARB = FakeGetProgramiv;
    glDriver.glGetQueryivARB = FakeGetQueryiv;
    glDriver.glGenQueriesARB = FakeGenQueries;
    glDriver.glDeleteQueriesARB = FakeDeleteQueries;
    glDriver.glGetQueryObjectuivARB = FakeGetQueryObjectuiv;
}

// pCurrent goes back to null, not to an earlier driver, so drivers are meant to live one at a
// time.
RecordingGLDriver::~RecordingGLDriver() {
    glDriver = oSaved;
    pCurrent = nullptr;
}

void RecordingGLDriver::SetString(GLenum name, const char* text) {
    if (text)
        oStrings[name] = text;
    else
        oStrings.erase(name);
}
void RecordingGLDriver::SetIntegers(GLenum name, std::vector<GLint> values) { oIntegers[name] = std::move(values); }
void RecordingGLDriver::SetFloats(GLenum name, std::vector<GLfloat> values) { oFloats[name] = std::move(values); }
void RecordingGLDriver::SetProgramLimit(GLenum target, GLenum name, GLint value) {
    oProgramLimits[{target, name}] = value;
}
void RecordingGLDriver::SetQueryLimit(GLenum target, GLenum name, GLint value) { oQueryLimits[{target, name}] = value; }

// Walks the enum values numerically, so the current-count names lying between the maxima receive
// the value too. A later SetProgramLimit still overrides a single entry.
void RecordingGLDriver::SetAllProgramLimits(GLint value) {
    for (const GLenum target : {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB}) {
        // The two ranges of maxima: instructions to environment parameters, then the ALU, TEX
        // and indirection counts of fragment programs.
        for (GLenum name = GL_MAX_PROGRAM_INSTRUCTIONS_ARB; name <= GL_MAX_PROGRAM_ENV_PARAMETERS_ARB; ++name)
            SetProgramLimit(target, name, value);
        for (GLenum name = GL_MAX_PROGRAM_ALU_INSTRUCTIONS_ARB; name <= GL_MAX_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB;
             ++name)
            SetProgramLimit(target, name, value);
    }
}

std::vector<std::string> RecordingGLDriver::GetCalls(const char* function) const {
    // The bracket ends the name, so asking for "glBlendFunc" does not also find
    // "glBlendFuncSeparate(".
    const std::string prefix = std::string(function) + "(";
    std::vector<std::string> found;
    for (const std::string& call : aCalls) {
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
}

// %g keeps six significant digits: 771 gives "771", but 1000000 gives "1e+06". Expected texts
// built with Call pass through here as well and so match.
void RecordingGLDriver::Append(std::string& text, bool& first, double value) {
    if (!first) text += ", ";
    first = false;
    char number[32];
    std::snprintf(number, sizeof(number), "%g", value);
    text += number;
}

void RecordingGLDriver::Append(std::string& text, bool& first, const std::vector<float>& values) {
    if (!first) text += ", ";
    first = false;
    text += "{";
    for (size_t i = 0; i < values.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof(number), i ? ", %g" : "%g", values[i]);
        text += number;
    }
    text += "}";
}

// The pointer belongs to the stored string and lasts until that name is set again or erased, or
// the driver is destroyed.
const char* RecordingGLDriver::GetString(GLenum name) const {
    const auto found = oStrings.find(name);
    return found == oStrings.end() ? nullptr : found->second.c_str();
}
const std::vector<GLint>* RecordingGLDriver::GetIntegers(GLenum name) const {
    const auto found = oIntegers.find(name);
    return found == oIntegers.end() ? nullptr : &found->second;
}
const std::vector<GLfloat>* RecordingGLDriver::GetFloats(GLenum name) const {
    const auto found = oFloats.find(name);
    return found == oFloats.end() ? nullptr : &found->second;
}
GLint RecordingGLDriver::GetProgramLimit(GLenum target, GLenum name) const {
    const auto found = oProgramLimits.find({target, name});
    return found == oProgramLimits.end() ? 0 : found->second;
}
// Results are kept apart from the live names, so one can be set before its query is generated, and
// it survives deletion.
void RecordingGLDriver::SetQueryResult(GLuint query, bool available, GLuint samples) {
    oQueryResults[query] = QueryResult{available, samples};
}

// Names are never reused, even after deletion.
GLuint RecordingGLDriver::GenerateQuery() {
    oLiveQueries.insert(iNextQuery);
    return iNextQuery++;
}

// Reading a result early is counted but still answered: with (false, 7) set, the availability read
// gives GL_FALSE, and the result read returns 7 and adds one to the blocking reads.
GLuint RecordingGLDriver::ReadQuery(GLuint query, GLenum name) {
    const auto found = oQueryResults.find(query);
    const QueryResult result = found == oQueryResults.end() ? QueryResult{false, 0} : found->second;
    if (name == GL_QUERY_RESULT_AVAILABLE_ARB) return result.bAvailable ? GL_TRUE : GL_FALSE;
    if (name != GL_QUERY_RESULT_ARB) return 0;
    if (!result.bAvailable) ++iBlockingQueryReads;
    return result.iSamples;
}

GLint RecordingGLDriver::GetQueryLimit(GLenum target, GLenum name) const {
    const auto found = oQueryLimits.find({target, name});
    return found == oQueryLimits.end() ? 0 : found->second;
}

}  // namespace Test
}  // namespace Velmora
