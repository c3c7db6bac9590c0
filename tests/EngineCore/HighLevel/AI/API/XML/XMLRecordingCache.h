// A download cache for the "xml" package's exchange tests: installed as the kernel's cache
// callbacks and the file layer's cache opener, it records every call with its names, URIs and
// headers, keeps created files in a test folder (so the file layer reads them back) and answers
// the receive status the test sets.
#pragma once

#include <cstdio>
#include <lua.hpp>
#include <map>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace Test {

class XMLRecordingCache {
public:
    // "create N", "delete", "add URI|HEADER", "send URI", "delivered", in call order.
    std::vector<std::string> aCalls;
    // Every cache name the kernel passed, in call order.
    std::vector<std::string> aNames;
    std::map<std::string, std::string> aFiles;
    float fStatus = -1.0f;

    void Install(const std::string& folder) {
        using namespace EngineCore;
        sFolder = folder;
        pCurrent = this;
        Kernel* kernel = Kernel::GetInstance();
        kernel->SetCacheCreateFileCallback(Create, nullptr);
        kernel->SetCacheDeleteFileCallback(Delete, nullptr);
        kernel->SetCacheAddFileCallback(Add, nullptr);
        kernel->SetCacheSendFileCallback(Send, nullptr);
        kernel->SetCacheGetFileStatusCallback(Status, nullptr);
        kernel->SetCacheGetFileSendStatusCallback(SendStatus, nullptr);
        File::SetOpenCacheFileCallback(Open, nullptr);
    }
    void Uninstall() {
        using namespace EngineCore;
        Kernel* kernel = Kernel::GetInstance();
        kernel->SetCacheCreateFileCallback(nullptr, nullptr);
        kernel->SetCacheDeleteFileCallback(nullptr, nullptr);
        kernel->SetCacheAddFileCallback(nullptr, nullptr);
        kernel->SetCacheSendFileCallback(nullptr, nullptr);
        kernel->SetCacheGetFileStatusCallback(nullptr, nullptr);
        kernel->SetCacheGetFileSendStatusCallback(nullptr, nullptr);
        File::SetOpenCacheFileCallback(nullptr, nullptr);
        pCurrent = nullptr;
    }
    static XMLRecordingCache* Current() { return pCurrent; }

    // The pending download, the only file held, completes with these bytes; false without one.
    bool Deliver(const std::string& bytes) {
        if (aFiles.size() != 1) return false;
        const std::string name = aFiles.begin()->first;
        EngineCore::Buffer content;
        content.AddData(static_cast<EngineCore::u32>(bytes.size()), bytes.data());
        Create(EngineCore::String(name.c_str()), content, nullptr);
        aCalls.push_back("delivered");
        fStatus = 1.0f;
        return true;
    }

    // Lua globals over the installed cache: deliver ( sBytes ) completes the pending download,
    // cacheStatus ( nStatus ) sets the receive status the host answers.
    static int ScriptDeliver(lua_State* state) {
        pCurrent->Deliver(luaL_checkstring(state, 1));
        return 0;
    }
    static int ScriptStatus(lua_State* state) {
        pCurrent->fStatus = static_cast<float>(lua_tonumber(state, 1));
        return 0;
    }

private:
    std::string DiskPath(const std::string& name) const {
        std::string flat = name;
        for (char& c : flat)
            if (c == '/' || c == '@') c = '_';
        return sFolder + "/" + flat;
    }
    static bool Create(const EngineCore::String& name, const EngineCore::Buffer& content, void*) {
        const std::string text(reinterpret_cast<const char*>(content.GetData()), content.GetSize());
        pCurrent->aCalls.push_back("create " + std::to_string(content.GetSize()));
        pCurrent->aNames.push_back(name.GetText());
        pCurrent->aFiles[name.GetText()] = text;
        FILE* file = fopen(pCurrent->DiskPath(name.GetText()).c_str(), "wb");
        if (!file) return false;
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
        return true;
    }
    static bool Delete(const EngineCore::String& name, void*) {
        pCurrent->aCalls.push_back("delete");
        pCurrent->aNames.push_back(name.GetText());
        remove(pCurrent->DiskPath(name.GetText()).c_str());
        return pCurrent->aFiles.erase(name.GetText()) > 0;
    }
    static void Add(const EngineCore::String& name, const EngineCore::String& uri, const EngineCore::String& header,
                    bool, void*) {
        pCurrent->aCalls.push_back(std::string("add ") + uri.GetText() + "|" + header.GetText());
        pCurrent->aNames.push_back(name.GetText());
    }
    static bool Send(const EngineCore::String& name, const EngineCore::String& uri, void*) {
        pCurrent->aCalls.push_back(std::string("send ") + uri.GetText());
        pCurrent->aNames.push_back(name.GetText());
        return true;
    }
    static float Status(const EngineCore::String&, void*) { return pCurrent->fStatus; }
    static float SendStatus(const EngineCore::String&, void*) { return 0.5f; }
    static bool Open(EngineCore::String& name, EngineCore::Buffer*, float* progress, EngineCore::u32&, EngineCore::u32&,
                     void*) {
        if (!pCurrent->aFiles.count(name.GetText())) return false;
        name = pCurrent->DiskPath(name.GetText()).c_str();
        *progress = 1.0f;
        return true;
    }

    std::string sFolder;
    static inline XMLRecordingCache* pCurrent = nullptr;
};

}  // namespace Test
}  // namespace Velmora
