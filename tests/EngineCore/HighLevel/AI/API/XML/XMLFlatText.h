// The Lua global the xml package's tests compare printed documents with: flat ( sText ) gives the
// text without the line ends and tabs the writer lays elements out with.
#pragma once

#include <lua.hpp>
#include <string>

namespace Velmora {
namespace Test {

inline int FlatXMLText(lua_State* state) {
    size_t size = 0;
    const char* text = lua_tolstring(state, 1, &size);
    std::string flat;
    for (size_t i = 0; text && i < size; ++i)
        if (text[i] != '\r' && text[i] != '\n' && text[i] != '\t') flat += text[i];
    lua_pushlstring(state, flat.data(), flat.size());
    return 1;
}

}  // namespace Test
}  // namespace Velmora
