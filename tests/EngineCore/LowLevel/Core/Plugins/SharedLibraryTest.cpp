#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "EngineCore/LowLevel/Core/Plugins/SharedLibrary.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;

namespace {

const char kLibrary[] = VELMORA_TEST_PLUGIN_LIBRARY;

typedef int (*AnswerFunction)();

// Whether the loader still holds the library.
bool IsLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(SharedLibraryTest, APluginLibraryOpensAndItsEntryIsFound) {
    LogRecorder log;
    SharedLibrary library;
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.GetSymbol(String("VelmoraTestPluginAnswer")), nullptr);

    // A file URL with a trailing '/' names the same file.
    ASSERT_TRUE(library.Open(String(("file://" + std::string(kLibrary) + "/").c_str())));
    EXPECT_TRUE(library.IsOpen());
    const AnswerFunction answer =
        reinterpret_cast<AnswerFunction>(library.GetSymbol(String("VelmoraTestPluginAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(log.Get().empty());

    EXPECT_EQ(library.GetSymbol(String("GetPlugin")), nullptr);
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_EQ(log.Get()[0], std::string("0:") + kLibrary + ": undefined symbol: GetPlugin");

    library.Close();
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(IsLoaded(kLibrary));
}

TEST(SharedLibraryTest, OpeningAgainClosesTheLibraryOpenBefore) {
    SharedLibrary library;
    ASSERT_TRUE(library.Open(String(kLibrary)));
    EXPECT_TRUE(IsLoaded(kLibrary));
    ASSERT_TRUE(library.Open(String()));
    EXPECT_FALSE(IsLoaded(kLibrary));
    // The program itself: its symbols, and those of the libraries it was linked with, are found.
    EXPECT_NE(library.GetSymbol(String("dlopen")), nullptr);
    {
        SharedLibrary scoped;
        ASSERT_TRUE(scoped.Open(String(kLibrary)));
    }
    EXPECT_FALSE(IsLoaded(kLibrary));
}

TEST(SharedLibraryTest, AMissingLibraryLogsTheLoaderText) {
    LogRecorder log;
    SharedLibrary library;
    library.Open(String(kLibrary));
    EXPECT_FALSE(library.Open(String("/nonexistent/libNothing.so")));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(IsLoaded(kLibrary));
    EXPECT_EQ(log.Get(),
              std::vector<std::string>{
                  "0:/nonexistent/libNothing.so: cannot open shared object file: No such file or directory"});
}

std::string ReadWhole(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(SharedLibraryTest, ImagesOfTwoLibrariesOpenAsTwoLibraries) {
    const std::string first = ReadWhole(VELMORA_NATIVE_TEST_PLUGIN_LIBRARY);
    const std::string second = ReadWhole(VELMORA_GAME_TEST_PLUGIN_LIBRARY);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    SharedLibrary a;
    SharedLibrary b;
    ASSERT_TRUE(a.OpenImage(first.data(), static_cast<u32>(first.size()), String("first")));
    ASSERT_TRUE(b.OpenImage(second.data(), static_cast<u32>(second.size()), String("second")));
    void* entryOfA = a.GetSymbol(String("GetPlugin"));
    void* entryOfB = b.GetSymbol(String("GetPlugin"));
    ASSERT_NE(entryOfA, nullptr);
    ASSERT_NE(entryOfB, nullptr);
    EXPECT_NE(entryOfA, entryOfB);
    // Each entry lies in its own library's image.
    Dl_info infoA = {};
    Dl_info infoB = {};
    ASSERT_NE(dladdr(entryOfA, &infoA), 0);
    ASSERT_NE(dladdr(entryOfB, &infoB), 0);
    EXPECT_NE(infoA.dli_fbase, infoB.dli_fbase);
    // Closed and opened again beside the other, the first image is still a library of its own.
    a.Close();
    ASSERT_TRUE(a.OpenImage(first.data(), static_cast<u32>(first.size()), String("again")));
    void* entryAgain = a.GetSymbol(String("GetPlugin"));
    ASSERT_NE(entryAgain, nullptr);
    EXPECT_NE(entryAgain, entryOfB);
}

}  // namespace
