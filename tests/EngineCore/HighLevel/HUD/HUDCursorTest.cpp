// The cursor resource: the factory makes it for its type, it never loads, and it saves as an empty
// file or says where it could not.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/HUD/HUDCursor.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

class HUDCursorTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
    }
    // -1 when there is no file.
    static long FileSize(const std::string& path) {
        struct stat status;
        return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
    }

    Velmora::Test::TemporaryFolder oFolder;
};

TEST_F(HUDCursorTest, NeverLoadsAndSavesEmptyFiles) {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* made = factory->CreatePersistantResource(Resource::kTypeCursor, String("Pointer"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), Resource::kTypeCursor);
    oFolder.WriteFile("Resources/Cursors/Pointer.cur", "cursor bytes");
    EXPECT_FALSE(made->Load()) << "a file to read changes nothing";
    EXPECT_FALSE(made->Reload());

    // The default save path, then a path of its own; a file there is emptied.
    ASSERT_TRUE(made->Save(String()));
    EXPECT_EQ(FileSize(oFolder / "Resources/Cursors/Pointer.cur"), 0);
    const std::string other = oFolder / "Other.cur";
    oFolder.WriteFile("Other.cur", "old");
    ASSERT_TRUE(made->Save(String(other.c_str())));
    EXPECT_EQ(FileSize(other), 0);
    made->Release();

    HUDCursor* cursor = nullptr;
    ASSERT_TRUE(HUDCursor::Create(&cursor));
    cursor->SetName(String("Pointer"));
    const std::string missing = oFolder / "NoFolder/Pointer.cur";
    Warnings().clear();
    EXPECT_FALSE(cursor->Save(String(missing.c_str())));
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().back(), "Counld not save HUDCursor '" + missing + "'");
    EXPECT_EQ(FileSize(missing), -1);
    cursor->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
