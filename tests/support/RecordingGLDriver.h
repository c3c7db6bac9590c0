// A GL driver table of recording functions for tests: while it lives every slot of glDriver
// appends its call as text ("glBlendFunc(770, 771)") to a list instead of reaching a GPU, and the
// query functions answer from strings and values the test gives. The previous table comes back
// when it is destroyed.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"

namespace Velmora {
namespace Test {

class RecordingGLDriver {
public:
    RecordingGLDriver();
    ~RecordingGLDriver();
    RecordingGLDriver(const RecordingGLDriver&) = delete;
    RecordingGLDriver& operator=(const RecordingGLDriver&) = delete;

    // What glGetString, glGetIntegerv/glGetFloatv (first values of the list), glGetProgramivARB
    // (by target and name) and glGetQueryivARB answer; anything not set reads as null or 0.
    void SetString(GLenum name, const char* text);
    void SetIntegers(GLenum name, std::vector<GLint> values);
    void SetFloats(GLenum name, std::vector<GLfloat> values);
    void SetProgramLimit(GLenum target, GLenum name, GLint value);
    void SetQueryLimit(GLenum target, GLenum name, GLint value);
    // The same program limit for both program targets, every normal and native maximum.
    void SetAllProgramLimits(GLint value);

    // Query objects: glGenQueriesARB names them 1, 2, 3 ... and glDeleteQueriesARB ends them (both
    // still recorded as calls). glGetQueryObjectuivARB answers GL_QUERY_RESULT_AVAILABLE_ARB and
    // GL_QUERY_RESULT_ARB of a name as set here; a name never set is not available, with 0 samples.
    void SetQueryResult(GLuint query, bool available, GLuint samples);
    // The names generated and not deleted yet.
    const std::set<GLuint>& GetLiveQueries() const { return oLiveQueries; }
    // Reads of GL_QUERY_RESULT_ARB made while the result was not available: each would have made a
    // real driver wait for the GPU.
    unsigned GetBlockingQueryReads() const { return iBlockingQueryReads; }

    // The calls so far, oldest first; calls of the query functions are left out.
    const std::vector<std::string>& GetCalls() const { return aCalls; }
    // The calls of one function only.
    std::vector<std::string> GetCalls(const char* function) const;
    void ClearCalls() { aCalls.clear(); }

    // The text a call is recorded as: unsigned values in decimal, floats with %g, arrays of floats
    // as {a, b, c, d}.
    template <typename... Args>
    static std::string Call(const char* function, Args... args) {
        std::string text = std::string(function) + "(";
        [[maybe_unused]] bool first = true;
        (Append(text, first, args), ...);
        return text + ")";
    }
    static void Append(std::string& text, bool& first, double value);
    static void Append(std::string& text, bool& first, const std::vector<float>& values);

    static RecordingGLDriver* GetCurrent() { return pCurrent; }
    void Record(std::string call) { aCalls.push_back(std::move(call)); }
    const char* GetString(GLenum name) const;
    const std::vector<GLint>* GetIntegers(GLenum name) const;
    const std::vector<GLfloat>* GetFloats(GLenum name) const;
    GLint GetProgramLimit(GLenum target, GLenum name) const;
    GLint GetQueryLimit(GLenum target, GLenum name) const;
    GLuint GenerateQuery();
    void DeleteQuery(GLuint query) { oLiveQueries.erase(query); }
    GLuint ReadQuery(GLuint query, GLenum name);

private:
    static RecordingGLDriver* pCurrent;
    EngineCore::GLDriverTable oSaved;
    std::vector<std::string> aCalls;
    std::map<GLenum, std::string> oStrings;
    std::map<GLenum, std::vector<GLint>> oIntegers;
    std::map<GLenum, std::vector<GLfloat>> oFloats;
    std::map<std::pair<GLenum, GLenum>, GLint> oProgramLimits;
    std::map<std::pair<GLenum, GLenum>, GLint> oQueryLimits;
    struct QueryResult {
        bool bAvailable;
        GLuint iSamples;
    };
    std::map<GLuint, QueryResult> oQueryResults;
    std::set<GLuint> oLiveQueries;
    GLuint iNextQuery = 1;
    unsigned iBlockingQueryReads = 0;
};

}  // namespace Test
}  // namespace Velmora
