// Statements run through either twin of some script packages: PackageTwins::Bind makes the Lua
// globals scriptTwins (the packages themselves) and nativeTwins (a proxy per package whose
// functions call the native binding through the twin harness's global native), and RunThrough
// runs statements with the global twins set to one of them. Statements name a package through
// twins ("local M = twins.microphone"), so that one case table checks both twins.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Test {

struct PackageTwins {
    static constexpr const char* kTwins[2] = {"scriptTwins", "nativeTwins"};

    // The Lua command that binds the packages named.
    static std::string Bind(const std::vector<std::string>& packages) {
        std::string script = "scriptTwins, nativeTwins = { }, { }\n"
                             "local function proxy ( package )\n"
                             " return setmetatable ( { }, { __index = function ( _, name )\n"
                             "  return function ( ... ) return native ( package .. '.' .. name, ... ) end end } )\n"
                             "end\n";
        for (const std::string& p : packages)
            script += "scriptTwins." + p + " = " + p + " nativeTwins." + p + " = proxy ( '" + p + "' )\n";
        // Every value shown as text, nil included, separated by commas.
        script += "function showAll ( ... )\n"
                  " local s = ''\n"
                  " for i = 1, select ( '#', ... ) do s = s .. ( i > 1 and ',' or '' ) .. tostring ( ( select ( i, ... ) ) ) end\n"
                  " return s\n"
                  "end";
        return script;
    }
};

}  // namespace Test
}  // namespace Velmora
