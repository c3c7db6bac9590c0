#include <gtest/gtest.h>

#include "tests/support/RecordBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::MemoryRecordFile;
using Velmora::Test::RecordBytes;

// Hand-written record bytes read back through the File stream: fields, and a nested section that the
// reader leaves half read.
TEST(RecordBytes, ReadsBackThroughFileSections) {
    RecordBytes inner;
    inner.U16(0xBEEF).F32(2.5f);
    RecordBytes bytes;
    bytes.U8(7).Str("ab").Begin().U32(11).Section(inner).U32(99).End().U32(0x12345678);
    ASSERT_EQ(bytes.Size(), 1 + 6 + 4 + 4 + 4 + 6 + 4 + 4u);

    MemoryRecordFile file;
    ASSERT_TRUE(file.IsOpened());
    file.Load(bytes.Get());
    File& f = file.Get();
    unsigned char version = 0;
    String name;
    unsigned int value = 0;
    f >> version >> name;
    EXPECT_EQ(version, 7);
    EXPECT_STREQ(name.GetText(), "ab");
    ASSERT_TRUE(f.BeginReadSection());
    f >> value;
    EXPECT_EQ(value, 11u);
    ASSERT_TRUE(f.EndReadSection());
    f >> value;
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(file.Contents(), bytes.Get());
}
