// Material files: the fields each version holds, the slots' sources found by name below the current
// pack (with the warnings for sources that cannot be had or used), the round trip of the current
// version, damaged files, reloading, comparing materials and listing what they refer to.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::RecordBytes;
typedef GFXMaterial M;

// Built from the iterator range and not from a C string, so the zero bytes that fill most records
// stay in the result.
std::string AsString(const RecordBytes& bytes) { return std::string(bytes.Get().begin(), bytes.Get().end()); }

// One modifier record: the two bytes, then the five waves in the file's order (U offset, V offset,
// U scale, V scale, fifth); wave i has base i + 0.5 and its other fields made from i.
struct ModifierFields {
    // Written from version 9 on; a version 7 or 8 record starts straight with its waves.
    u8 iMappingType;
    // Written from version 10 on, right after the mapping type.
    u8 iWaveFlags;
};

// The values differ from wave to wave so that a swapped wave or field shows. Wave 4, for example,
// gets type 4, then 0x14, 0x104 and the floats 4.5, 14, 24 and 34. The last float is the one the
// loading test reads back as the frequency.
void WriteWave(RecordBytes& bytes, u32 i) {
    bytes.U8(i % 7).U8(0x10 + i).U16(0x100 + i).F32(i + 0.5f).F32(i + 10.0f).F32(i + 20.0f).F32(i + 30.0f);
}

// Everything a material file can hold; the writer puts in what the version has.
struct MaterialFields {
    // The defaults describe a file that is consistent in itself: the main flags ask for one
    // modifier and no source, and there is one modifier record and no name. A test that changes
    // the flags has to change the names and modifiers to match.
    u8 iEffectType = 4;
    // The first four go into the file from version 14 on, the fifth only from version 16 and at a
    // later place.
    float aParameters[5] = {0.5f, 2.0f, 3.0f, 4.0f, 5.0f};
    u32 iMain = 0x500;  // fog, effect map 0 modifier
    u32 iExtra = 0x200;
    // In the file's order, which the loading test reads back as emissive, ambient, diffuse and
    // specular.
    u32 aColors[4] = {0x01020304, 0x11121314, 0x21222324, 0x31323334};
    u8 iShininess = 200, iOpacity = 100;
    float fShininess = 0.5f, fOpacity = 1.5f;  // before version 12
    u8 iPriority = 9, iDepthBias = 7, iAlphaReference = 33, iExtraByte2 = 44, iAddressing = 2, iFiltering = 3;
    std::vector<std::string> aNames;
    std::vector<ModifierFields> aModifiers = {{5, 3}};
    u32 iFresnel = 0x41424344;
};

// Writes the fields in file order and leaves out what version v does not have yet. Nothing checks
// the flags against the names and modifiers: what the caller lists is written, so a mismatch moves
// everything that follows to the wrong place for the loader.
RecordBytes MaterialFile(u32 v, const MaterialFields& f) {
    RecordBytes b;
    b.Str("WbX").U8(v);
    // Up to version 5 four bytes stand where the effect type byte is later. The pattern is one
    // that would be noticed if it got into a loaded field; the version 5 case expects effect type
    // 1 in spite of it.
    if (v <= 5)
        b.U32(0xDEADBEEF);
    else
        b.U8(f.iEffectType);
    if (v >= 14) b.F32(f.aParameters[0]).F32(f.aParameters[1]).F32(f.aParameters[2]).F32(f.aParameters[3]);
    b.U32(f.iMain);
    if (v >= 20) b.U32(f.iExtra);
    // The high byte goes first, so 0x01020304 becomes the bytes 01 02 03 04. The fresnel colour at
    // the end is written in the same way.
    for (u32 color : f.aColors) b.U8(color >> 24).U8(color >> 16).U8(color >> 8).U8(color);
    // Both forms hold shininess before opacity, but the older one takes two floats and the newer
    // one two bytes, so everything after them lies at another offset.
    if (v >= 12)
        b.U8(f.iShininess).U8(f.iOpacity);
    else
        b.F32(f.fShininess).F32(f.fOpacity);
    if (v >= 11) b.U8(f.iPriority);
    if (v >= 12) b.U8(f.iDepthBias);
    if (v >= 15) b.U8(f.iAlphaReference);
    if (v >= 17) b.U8(f.iExtraByte2);
    // The fifth parameter does not follow the other four: it comes after the single bytes, so a
    // loader cannot read all five in one loop.
    if (v >= 16) b.F32(f.aParameters[4]);
    if (v >= 4) b.U8(f.iAddressing).U8(f.iFiltering);
    // The names have no count in front of them. How many there are follows from the flags alone,
    // in the order effect map 0, effect map 1, normal map, specular map.
    for (const std::string& name : f.aNames) b.Str(name);
    // Before version 7 the modifier list is ignored, even when the flags ask for modifiers; the
    // reload test makes use of this.
    if (v >= 7) {
        for (const ModifierFields& modifier : f.aModifiers) {
            if (v >= 9) b.U8(modifier.iMappingType);
            if (v >= 10) b.U8(modifier.iWaveFlags);
            for (u32 i = 0; i < 5; ++i) WriteWave(b, i);
        }
    }
    // As the last field of the file, the fresnel colour shows whether the loader read the right
    // number of names and modifiers before it. Several tests check it for that reason.
    if (v >= 18) b.U8(f.iFresnel >> 24).U8(f.iFresnel >> 16).U8(f.iFresnel >> 8).U8(f.iFresnel);
    return b;
}

// A resource whose class reports a modification, made as the factory makes resources.
template <typename T>
struct Modified : T {
    // Always true, so a search limited to modified resources finds this object whatever was done
    // to it before.
    bool HasBeenModified() const override { return true; }
    // Takes raw memory from Alloc and builds the object there with placement new, then names it.
    // The caller owns the first reference. The size check makes sure that no member is added here,
    // since the object is later released through T. Returns null when there is no memory.
    static T* Make(const char* name) {
        static_assert(sizeof(Modified) == sizeof(T), "released as a T");
        Modified* made = nullptr;
        if (!Alloc(made, false, "Modified", __LINE__, Memory::kCategoryTextures)) return nullptr;
        new (made) Modified();
        made->SetName(String(name));
        return made;
    }
};

// Each test gets its own folder as the kernel's work path, a device with all the support materials
// ask about, and a material named "Stone" that has not been loaded yet.
class GFXMaterialFileTest : public KernelTestFixture {
protected:
    // The base class goes first because the lines after it use the kernel and its device.
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        SetDeviceSupport(true, true);
        pMaterial = NewMaterial("Stone");
        // The sources the files name, below the folder of pack "Game/" and below no pack.
        for (const std::string pack : {"", "Game/"}) {
            // Walk has two frames, A and B: the count 2 is followed by their names and a float.
            // The tests that list references expect exactly these two after the clip.
            oFolder.WriteFile(pack + "Resources/TextureClips/Walk.txc",
                              AsString(RecordBytes().Str("WbX").U8(2).U32(2).Str("A").Str("B").F32(2.0f)));
            // Render maps and pixel maps are given the same bytes, so one record serves for both.
            // No texture or movie file is written: the tables below expect the texture "Wood" to
            // be had all the same, while the movie "Intro" cannot be.
            const std::string size = AsString(RecordBytes().Str("WbX").U8(1).U32(0).U16(64).U16(32));
            oFolder.WriteFile(pack + "Resources/RenderMaps/Mirror.rmp", size);
            oFolder.WriteFile(pack + "Resources/PixelMaps/Canvas.pmp", size);
        }
    }
    // Runs even when SetUp failed, so the material may still be null. It is released before the
    // base class cleans up, and the work path is cleared last so that the next test does not look
    // into this folder.
    void TearDown() override {
        if (pMaterial) pMaterial->Release();
        KernelTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // The caller owns the returned reference and must release it. The check is an EXPECT because
    // an ASSERT needs a function that returns nothing.
    static GFXMaterial* NewMaterial(const char* name) {
        GFXMaterial* material = nullptr;
        EXPECT_TRUE(GFXMaterial::Create(&material));
        material->SetName(String(name));
        return material;
    }
    // Sets the capability flags directly in the device. SetUp turns both on again for each test,
    // so a test may leave them off. A failing ASSERT here leaves only this helper, not the test
    // that called it.
    static void SetDeviceSupport(bool multitexture, bool pixelShaders) {
        GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
        ASSERT_NE(device, nullptr);
        device->oCaps.bMultitexturing = multitexture;
        device->oCaps.bFragmentPrograms = pixelShaders;
    }
    static ResourceFactory* Factory() { return Kernel::GetInstance()->GetResourceFactory(); }
    // Writes below no pack; a test that needs a material inside a pack writes the path itself.
    void WriteMaterial(const std::string& name, const RecordBytes& bytes) {
        oFolder.WriteFile("Resources/Materials/" + name + ".mat", AsString(bytes));
    }
    std::string ReadMaterial(const std::string& name) const {
        return Velmora::Test::TemporaryFolder::ReadFile(oFolder / ("Resources/Materials/" + name + ".mat"));
    }
    // Compares whole lines and returns the number of matches, so a test can also tell when a
    // warning was given twice.
    int CountWarnings(const std::string& text) const {
        int count = 0;
        for (const std::string& line : Warnings()) count += line == text;
        return count;
    }
    // The full name, pack included. An empty slot gives an empty string, so a comparison fails
    // with a readable message instead of following a null pointer.
    static std::string SourceName(const GFXMaterial& m, M::Slot slot) {
        const Resource* source = m.GetMapSource(slot);
        return source ? source->GetName().GetText() : "";
    }

    Velmora::Test::TemporaryFolder oFolder;
    GFXMaterial* pMaterial = nullptr;
};

// The fields each version holds, the effect type and parameter 0 rules, and the repairs of the
// depth-write, alpha-test and depth-test switches. Effect parameter 0 starts at 0.25 to show when
// it is reset.
TEST_F(GFXMaterialFileTest, EachVersionLoadsTheFieldsItHolds) {
    const float d = 1.0f;  // a parameter's default
    // Each row loads the same default fields, cut down to what its version holds. For instance,
    // opacity 1.5 is held to 255 and shininess 0.5 becomes 127 up to version 11, while version 17
    // reads the bytes 200 and 100. The stored effect type 4 comes back as 5 in version 7 and as 4
    // from version 8 on. The main flags 0x500 gain 0x20 in the older rows and lose 0x100 in
    // version 5, which has no modifier records.
    const struct {
        u32 iVersion;
        u8 iEffectType;
        float aParameters[5];
        u32 iMain;
        u32 iExtra;
        u8 iShininess, iOpacity, iPriority, iDepthBias, iAlphaReference, iExtraByte2;
        bool bModifier;
        u8 iMappingType, iWaveFlags;
        u32 iFresnel;
    } cases[] = {
        {5, 1, {d, d, d, d, d}, 0x420, 0x181, 127, 255, 127, 0, 0, 0, false, 0, 0, 0},
        {7, 5, {0.25f, d, d, d, d}, 0x520, 0x181, 127, 255, 127, 0, 0, 0, true, 0, 0, 0},
        {8, 4, {d, d, d, d, d}, 0x520, 0x181, 127, 255, 127, 0, 0, 0, true, 0, 0, 0},
        {11, 4, {d, d, d, d, d}, 0x520, 0x181, 127, 255, 9, 0, 0, 0, true, 5, 3, 0},
        {17, 4, {d, 2, 3, 4, 5}, 0x500, 0x181, 200, 100, 9, 7, 33, 44, true, 5, 3, 0},
        {22, 4, {0.5f, 2, 3, 4, 5}, 0x500, 0x200, 200, 100, 9, 7, 33, 44, true, 5, 3, 0x41424344},
    };
    // Parameter 0 shows three outcomes: version 7 leaves the 0.25 set below, version 17 gives 1
    // although its file says 0.5, and version 22 takes the 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iVersion);
        // A new material for each row, so that a field the version lacks shows its default and not
        // what the row before left there.
        GFXMaterial* m = NewMaterial("Stone");
        m->SetTextureEffectParameter(0, 0.25f);
        WriteMaterial("Stone", MaterialFile(c.iVersion, MaterialFields()));
        ASSERT_TRUE(m->Load());
        EXPECT_EQ(m->GetTextureEffectType(), c.iEffectType);
        for (u8 i = 0; i < 5; ++i) EXPECT_EQ(m->GetTextureEffectParameter(i), c.aParameters[i]) << int(i);
        EXPECT_EQ(m->GetMainFlags(), c.iMain);
        EXPECT_EQ(m->GetExtraFlags(), c.iExtra);
        EXPECT_EQ(m->GetEmissiveColor().iRGBA, 0x01020304u);
        EXPECT_EQ(m->GetAmbientColor().iRGBA, 0x11121314u);
        EXPECT_EQ(m->GetDiffuseColor().iRGBA, 0x21222324u);
        EXPECT_EQ(m->GetSpecularColor().iRGBA, 0x31323334u);
        EXPECT_EQ(m->GetShininess(), c.iShininess);
        EXPECT_EQ(m->GetOpacity(), c.iOpacity);
        EXPECT_EQ(m->GetDrawOrderPriority(), c.iPriority);
        EXPECT_EQ(m->GetDepthBias(), c.iDepthBias);
        EXPECT_EQ(m->GetAlphaReference(), c.iAlphaReference);
        EXPECT_EQ(m->GetExtraByte2(), c.iExtraByte2);
        // Addressing and filtering need no column in the table: every version listed is above 3
        // and so holds both bytes.
        EXPECT_EQ(m->GetTextureAddressingMode(), 2);
        EXPECT_EQ(m->GetTextureFilteringMode(), 3);
        EXPECT_EQ(m->GetFresnelColor().iRGBA, c.iFresnel);
        EXPECT_EQ(m->GetEffectMap1Modifier(), nullptr);
        const GFXMaterial::TextureMappingModifier* modifier = m->GetEffectMap0Modifier();
        // Fatal on a mismatch, as the checks that follow depend on the modifier being there or
        // not.
        ASSERT_EQ(modifier != nullptr, c.bModifier);
        if (modifier) {
            EXPECT_EQ(modifier->iMappingType, c.iMappingType);
            EXPECT_EQ(modifier->iWaveFlags, c.iWaveFlags);
            // The file's order is kept apart from the record's.
            const Wave* waves[] = {&modifier->oOffsetUWave, &modifier->oOffsetVWave, &modifier->oScaleUWave,
                                   &modifier->oScaleVWave, &modifier->oFifthWave};
            // The array above lists the waves in file order, so index i meets the values WriteWave
            // made from i. Base and frequency are the first and last of the four floats and so
            // show that the run was read from the right place.
            for (u32 i = 0; i < 5; ++i) {
                EXPECT_EQ(u32(waves[i]->type), i % 7);
                EXPECT_EQ(u32(waves[i]->reserved0), 0x10 + i);
                EXPECT_EQ(u32(waves[i]->reserved1), 0x100 + i);
                EXPECT_EQ(waves[i]->base, i + 0.5f);
                EXPECT_EQ(waves[i]->frequency, i + 30.0f);
            }
        }
        // Loading goes through the same fields as the setters, but must not leave the material
        // marked as changed.
        EXPECT_FALSE(m->HasBeenModified());
        EXPECT_TRUE(Warnings().empty());
        m->Release();
    }
}

// The factory loads a material named below a pack, and the material shares the sources the
// factory holds under the pack's names.
TEST_F(GFXMaterialFileTest, TheFactoryLoadsMaterialsAndTheirSources) {
    MaterialFields fields;
    // Names a clip for effect map 0 and a render map for effect map 1, hence the two names in that
    // order.
    fields.iMain = 0x20 | 0x20000 | 0x4000000;
    fields.aNames = {"Walk", "Mirror"};
    // The default modifier record has to go because these flags hold neither modifier bit; left
    // in, it would be read as the fresnel colour.
    fields.aModifiers.clear();
    oFolder.WriteFile("Game/Resources/Materials/Stone.mat", AsString(MaterialFile(22, fields)));
    // Fetched before the material and under its full name, with no pack pushed. The material later
    // asks for plain "Mirror" inside the pack and must reach this same object.
    Resource* mirror = Factory()->GetResource(Resource::kTypeRenderMap, String("Game/Mirror"), String(), false);
    ASSERT_NE(mirror, nullptr);
    Kernel::GetInstance()->PushPackName(String("Game/"));
    Resource* resource = Factory()->GetResource(Resource::kTypeMaterial, String("Game/Stone"), String(), false);
    // Popped before the result is checked, since a failing ASSERT would leave the test with the
    // pack still pushed.
    Kernel::GetInstance()->PopPackName();
    ASSERT_NE(resource, nullptr);
    GFXMaterial* material = static_cast<GFXMaterial*>(resource);
    EXPECT_EQ(SourceName(*material, M::kSlotEffectMap0), "Game/Walk");
    EXPECT_EQ(material->GetMapSource(M::kSlotEffectMap1), mirror);
    // One reference is the test's and one the material's; the factory's own entry does not count.
    // Releasing the material below ends it and brings the count back to 1.
    EXPECT_EQ(mirror->GetRefCount(), 2u);
    resource->Release();
    EXPECT_EQ(mirror->GetRefCount(), 1u);
    mirror->Release();
}

// Version 11 is the last to store floats. The value is limited to 0 to 1, multiplied by 255 and
// cut off, not rounded: 0.5 gives 127.5 and so 127. Limiting has to come before the conversion,
// because turning 1e30 or a not-a-number into a byte is undefined in C++. Not-a-number counts as
// 0.
TEST_F(GFXMaterialFileTest, OlderFilesKeepShininessAndOpacityAsFractions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float fValue;
        u8 iLoaded;
    } cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {nan, 0}, {1e30f, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fValue);
        MaterialFields fields;
        fields.fShininess = c.fValue;
        fields.fOpacity = c.fValue;
        WriteMaterial("Stone", MaterialFile(11, fields));
        ASSERT_TRUE(pMaterial->Load());
        EXPECT_EQ(pMaterial->GetShininess(), c.iLoaded);
        EXPECT_EQ(pMaterial->GetOpacity(), c.iLoaded);
    }
}

// Every kind of source in every slot that takes it, found below the current pack; the name of a
// source that cannot be had is warned about and its slot stays empty.
TEST_F(GFXMaterialFileTest, NamesFindTheirSourcesOrWarn) {
    // Each row gives the one flag bit that selects a kind of source for a slot, in either the main
    // or the extra flags. Movies have no name to be found because the fixture has no movie file.
    const struct {
        M::Slot eSlot;
        u32 iMain;
        u32 iExtra;
        M::TextureMapType eType;
        const char* szFound;
        const char* szMissing;
        const char* szWarning;
    } cases[] = {
        {M::kSlotEffectMap0, 0x1, 0, M::kTextureMapTypeTexture, "Wood", "../Out", "Could not load texture : '../Out'"},
        {M::kSlotEffectMap0, 0x20000, 0, M::kTextureMapTypeTextureClip, "Walk", "Run",
         "Could not load texture clip : 'Run'"},
        {M::kSlotEffectMap0, 0x2000000, 0, M::kTextureMapTypeRenderMap, "Mirror", "Window",
         "Could not load render map : 'Window'"},
        {M::kSlotEffectMap0, 0, 0x2, M::kTextureMapTypePixelMap, "Canvas", "Paper",
         "Could not load pixel map : 'Paper'"},
        {M::kSlotEffectMap0, 0x8000000, 0, M::kTextureMapTypeMovie, nullptr, "Intro", "Could not load movie : 'Intro'"},
        {M::kSlotEffectMap1, 0x2, 0, M::kTextureMapTypeTexture, "Wood", "../Out", "Could not load texture : '../Out'"},
        {M::kSlotEffectMap1, 0x40000, 0, M::kTextureMapTypeTextureClip, "Walk", "Run",
         "Could not load texture clip : 'Run'"},
        {M::kSlotEffectMap1, 0x4000000, 0, M::kTextureMapTypeRenderMap, "Mirror", "Window",
         "Could not load render map : 'Window'"},
        {M::kSlotEffectMap1, 0, 0x8, M::kTextureMapTypePixelMap, "Canvas", "Paper",
         "Could not load pixel map : 'Paper'"},
        {M::kSlotEffectMap1, 0, 0x4, M::kTextureMapTypeMovie, nullptr, "Intro", "Could not load movie : 'Intro'"},
        {M::kSlotNormalMap, 0x4, 0, M::kTextureMapTypeTexture, "Wood", "../Out", "Could not load texture : '../Out'"},
        {M::kSlotNormalMap, 0x100000, 0, M::kTextureMapTypeTextureClip, "Walk", "Run",
         "Could not load texture clip : 'Run'"},
        {M::kSlotSpecularMap, 0x8, 0, M::kTextureMapTypeTexture, "Wood", "../Out", "Could not load texture : '../Out'"},
        {M::kSlotSpecularMap, 0x200000, 0, M::kTextureMapTypeTextureClip, "Walk", "Run",
         "Could not load texture clip : 'Run'"},
    };
    // The pack applies to the sources only: the material is plain "Stone" and its file is read
    // from below no pack, while its sources must come back as "Game/..." names.
    Kernel::GetInstance()->PushPackName(String("Game/"));
    for (const auto& c : cases) {
        for (const char* name : {c.szFound, c.szMissing}) {
            if (!name) continue;
            SCOPED_TRACE(testing::Message()
                         << "slot " << int(c.eSlot) << " kind " << int(c.eType) << " '" << name << "'");
            MaterialFields fields;
            // The bits 0x20 and, in the extra flags, 0x101 are in every file. When the source is
            // missing they are all that may remain, which shows that only the bit of the failed
            // source was taken away.
            fields.iMain = 0x20 | c.iMain;
            fields.iExtra = 0x101 | c.iExtra;
            fields.aNames = {name};
            fields.aModifiers.clear();
            WriteMaterial("Stone", MaterialFile(22, fields));
            // Cleared for each file so that the count below belongs to this load alone.
            Warnings().clear();
            // A missing source does not make the load fail; it must return true for both names.
            ASSERT_TRUE(pMaterial->Reload());
            // The fresnel colour after the names is read where it lies.
            EXPECT_EQ(pMaterial->GetFresnelColor().iRGBA, 0x41424344u);
            // Comparing the pointers is enough, since name was copied from one of the two columns.
            if (name == c.szFound) {
                EXPECT_EQ(SourceName(*pMaterial, c.eSlot), std::string("Game/") + name);
                EXPECT_EQ(pMaterial->GetMapSourceType(c.eSlot), c.eType);
                EXPECT_EQ(pMaterial->GetMainFlags(), fields.iMain);
                EXPECT_EQ(pMaterial->GetExtraFlags(), fields.iExtra);
                EXPECT_TRUE(Warnings().empty());
            } else {
                EXPECT_EQ(pMaterial->GetMapSource(c.eSlot), nullptr);
                EXPECT_EQ(pMaterial->GetMainFlags(), 0x20u);
                EXPECT_EQ(pMaterial->GetExtraFlags(), 0x101u);
                EXPECT_EQ(CountWarnings(c.szWarning), 1);
            }
        }
    }
    Kernel::GetInstance()->PopPackName();
}

// Without multitexturing effect map 1 keeps nothing, with a warning; without pixel shaders the
// normal and specular maps keep nothing, silently. Effect map 0 loads either way.
TEST_F(GFXMaterialFileTest, SlotsTheDeviceCannotUseAreDropped) {
    // The name in each row belongs to a slot after effect map 0, and the warning is the full list
    // expected. "Intro" has no file, yet only the multitexture warning may appear, so the loader
    // must not try to fetch a source for a slot it will drop.
    const struct {
        bool bMultitexture;
        bool bPixelShaders;
        u32 iMain;
        u32 iExtra;
        const char* szName;
        const char* szWarning;
    } cases[] = {
        {false, true, 0x2, 0, "Wood", "Did not load texture 'Wood' (multitexture not supported)"},
        {false, true, 0x40000, 0, "Walk", "Did not load texture clip 'Walk' (multitexture not supported)"},
        {false, true, 0x4000000, 0, "Mirror", "Did not load render map 'Mirror' (multitexture not supported)"},
        {false, true, 0, 0x8, "Canvas", "Did not load pixel map 'Canvas' (multitexture not supported)"},
        {false, true, 0, 0x4, "Intro", "Did not load movie 'Intro' (multitexture not supported)"},
        {true, false, 0x4, 0, "Wood", nullptr},
        {true, false, 0x100000, 0, "Walk", nullptr},
        {true, false, 0x8, 0, "Wood", nullptr},
        {true, false, 0x200000, 0, "Walk", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        // Set before the load, because the support is looked at while the file is read.
        SetDeviceSupport(c.bMultitexture, c.bPixelShaders);
        MaterialFields fields;
        fields.iMain = 0x20 | 0x1 | c.iMain;
        fields.iExtra = 0x101 | c.iExtra;
        // The name for effect map 0 comes first. It is the same as the material's, which does no
        // harm as textures and materials are different types of resource.
        fields.aNames = {"Stone", c.szName};
        fields.aModifiers.clear();
        WriteMaterial("Stone", MaterialFile(22, fields));
        Warnings().clear();
        ASSERT_TRUE(pMaterial->Reload());
        EXPECT_EQ(SourceName(*pMaterial, M::kSlotEffectMap0), "Stone");
        for (M::Slot slot : {M::kSlotEffectMap1, M::kSlotNormalMap, M::kSlotSpecularMap})
            EXPECT_EQ(pMaterial->GetMapSource(slot), nullptr);
        // 0x20 and the texture bit 0x1 of effect map 0 are left; the bit of the dropped slot must
        // go with its source.
        EXPECT_EQ(pMaterial->GetMainFlags(), 0x21u);
        EXPECT_EQ(pMaterial->GetExtraFlags(), 0x101u);
        if (c.szWarning)
            EXPECT_EQ(Warnings(), std::vector<std::string>{c.szWarning});
        else
            EXPECT_TRUE(Warnings().empty());
    }
}

// Flags naming several kinds in one slot read one name, for the first kind in the file's order
// (a texture only when no other kind is named); the frame-buffer copy needs none.
TEST_F(GFXMaterialFileTest, SeveralKindsInOneSlotReadOneName) {
    // The loaded columns hold only the bit of the kind that won. With a texture and a movie in
    // effect map 1 the movie takes the name, cannot be loaded, and both bits go: the loader does
    // not fall back to the texture. A pixel map also drops the frame-buffer bit 0x10, while a
    // texture gives way to it.
    const struct {
        const char* szWhat;
        u32 iMain;
        u32 iExtra;
        const char* szName;  // null: none
        M::Slot eSlot;
        M::TextureMapType eType;
        u32 iLoadedMain;
        u32 iLoadedExtra;
    } cases[] = {
        {"clip and render map", 0x20000 | 0x2000000, 0, "Walk", M::kSlotEffectMap0, M::kTextureMapTypeTextureClip,
         0x20000, 0},
        {"texture and clip", 0x1 | 0x20000, 0, "Walk", M::kSlotEffectMap0, M::kTextureMapTypeTextureClip, 0x20000, 0},
        {"texture and pixel map", 0x1, 0x2, "Canvas", M::kSlotEffectMap0, M::kTextureMapTypePixelMap, 0, 0x2},
        {"render map and movie", 0x2000000 | 0x8000000, 0, "Mirror", M::kSlotEffectMap0, M::kTextureMapTypeRenderMap,
         0x2000000, 0},
        {"texture and frame buffer", 0x1, 0x10, nullptr, M::kSlotEffectMap0, M::kTextureMapTypeNone, 0, 0x10},
        {"pixel map and frame buffer", 0, 0x2 | 0x10, "Canvas", M::kSlotEffectMap0, M::kTextureMapTypePixelMap, 0, 0x2},
        {"every kind of effect map 1", 0x2 | 0x40000 | 0x4000000, 0x4 | 0x8, "Walk", M::kSlotEffectMap1,
         M::kTextureMapTypeTextureClip, 0x40000, 0},
        {"texture and movie of effect map 1", 0x2, 0x4, "Intro", M::kSlotEffectMap1, M::kTextureMapTypeNone, 0, 0},
        {"normal texture and clip", 0x4 | 0x100000, 0, "Walk", M::kSlotNormalMap, M::kTextureMapTypeTextureClip,
         0x100000, 0},
        {"specular texture and clip", 0x8 | 0x200000, 0, "Walk", M::kSlotSpecularMap, M::kTextureMapTypeTextureClip,
         0x200000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        MaterialFields fields;
        fields.iMain = 0x20 | c.iMain;
        fields.iExtra = 0x101 | c.iExtra;
        if (c.szName) fields.aNames = {c.szName};
        fields.aModifiers.clear();
        WriteMaterial("Stone", MaterialFile(22, fields));
        ASSERT_TRUE(pMaterial->Reload());
        // Had the loader read a name for each bit, it would have run past the single name into
        // these four bytes.
        EXPECT_EQ(pMaterial->GetFresnelColor().iRGBA, 0x41424344u);
        EXPECT_EQ(pMaterial->GetMapSourceType(c.eSlot), c.eType);
        EXPECT_EQ(pMaterial->GetMainFlags(), 0x20u | c.iLoadedMain);
        EXPECT_EQ(pMaterial->GetExtraFlags(), 0x101u | c.iLoadedExtra);
    }
}

// A file of the current version loaded and saved again comes back byte for byte.
TEST_F(GFXMaterialFileTest, TheCurrentVersionSavesBackByteForByte) {
    MaterialFields fields;
    fields.iEffectType = 9;
    fields.aParameters[4] = -7.25f;
    // The high bits belong to no source used here and must survive loading and saving unchanged.
    // The others name a clip, a normal map texture and a specular map clip, both modifiers and
    // fog; the pixel map of effect map 1 comes from the extra flags. That makes four names and two
    // modifier records.
    fields.iMain = 0xF0000000u | 0x300 | 0x20000 | 0x4 | 0x200000 | 0x400 | 0x20;
    fields.iExtra = 0xFFF00000u | 0x8 | 0x40 | 0x101;
    fields.aNames = {"Walk", "Canvas", "Wood", "Sub/Walk"};
    fields.aModifiers = {{5, 3}, {8, 15}};
    // A folder in a name goes in front of "Resources", so "Sub/Walk" is found here. Saving has to
    // write the folder back, or the bytes would differ. This clip has no frames.
    oFolder.WriteFile("Sub/Resources/TextureClips/Walk.txc", AsString(RecordBytes().Str("WbX").U8(2).U32(0).F32(1.0f)));
    const RecordBytes file = MaterialFile(22, fields);
    WriteMaterial("Stone", file);
    ASSERT_TRUE(pMaterial->Load());
    EXPECT_EQ(pMaterial->GetMapSourceType(M::kSlotSpecularMap), M::kTextureMapTypeTextureClip);
    ASSERT_TRUE(pMaterial->Save(String()));
    EXPECT_EQ(ReadMaterial("Stone"), AsString(file));

    // A material made by its setters, the frame-buffer copy included, loads back the same.
    GFXMaterial* made = NewMaterial("Made");
    Resource* mirror = Factory()->GetResource(Resource::kTypeRenderMap, String("Mirror"), String(), false);
    ASSERT_NE(mirror, nullptr);
    made->SetEffectMap0UseFramebuffer(true);
    made->SetEffectMap1RenderMap(static_cast<GFXRenderMap*>(mirror));
    // The material holds its own reference by now, which keeps the render map alive for the
    // pointer comparison further down.
    mirror->Release();
    made->SetDepthBias(3);
    made->SetExtraByte2(250);
    // Multiples of 0.125 are exact as floats, so the round trip cannot change them.
    for (u8 i = 0; i < 5; ++i) made->SetTextureEffectParameter(i, 0.125f * i);
    made->SetFresnelColor(GFXColor(0x80402010u));
    made->SetUseAdditiveBlending(true);
    ASSERT_TRUE(made->Save(String()));
    GFXMaterial* loaded = NewMaterial("Made");
    ASSERT_TRUE(loaded->Load());
    // Sources must be the same object to compare as equal. They are, because the first material
    // still holds the render map when the second one loads. Neither has a modifier, which would
    // make them differ.
    EXPECT_TRUE(loaded->Compare(made));
    EXPECT_NE(loaded->GetExtraFlags() & M::kExtraEffectMap0Framebuffer, 0u);
    EXPECT_EQ(loaded->GetMapSource(M::kSlotEffectMap0), nullptr);
    EXPECT_EQ(loaded->GetMapSource(M::kSlotEffectMap1), mirror);
    loaded->Release();
    made->Release();
}

// A file cut anywhere, or with a wrong tag, fails and changes nothing; no source is fetched.
TEST_F(GFXMaterialFileTest, DamagedFilesFailAndChangeNothing) {
    MaterialFields fields;
    fields.iMain = 0x300 | 0x20000 | 0x20;
    fields.aNames = {"Walk"};
    fields.aModifiers = {{5, 3}, {8, 15}};
    const std::string whole = AsString(MaterialFile(22, fields));
    std::vector<std::string> damaged = {AsString(RecordBytes().Str("WbZ").U8(22))};
    // Every proper prefix, from the empty file to the one that lacks only the last byte. The count
    // at the end of the test allows eight of these cuts to go without the truncation warning, as
    // they fall into the tag and version.
    for (size_t length = 0; length < whole.size(); ++length) damaged.push_back(whole.substr(0, length));
    // An untouched material stands for the state before loading. Names play no part in Compare, so
    // it may be called something else.
    GFXMaterial* fresh = NewMaterial("Fresh");
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        oFolder.WriteFile("Resources/Materials/Stone.mat", bytes);
        EXPECT_FALSE(pMaterial->Load());
        // The same material goes through all the files, so anything a failed load left behind, a
        // modifier included, would also show in every later round.
        EXPECT_TRUE(pMaterial->Compare(fresh));
    }
    EXPECT_FALSE(Factory()->IsResourceLoaded(Resource::kTypeTextureClip, String("Walk"), String()));
    // Every cut after the header is reported.
    EXPECT_GE(CountWarnings("Material 'Stone' is truncated"), static_cast<int>(whole.size()) - 8);
    fresh->Release();
}

// Reloading gives back the sources and modifiers the material held; a file without modifier
// records leaves no presence bit behind.
TEST_F(GFXMaterialFileTest, ReloadReplacesSourcesAndModifiers) {
    MaterialFields fields;
    fields.iMain = 0x300 | 0x20000 | 0x2 | 0x20;
    fields.aNames = {"Walk", "Wood"};
    fields.aModifiers = {{5, 3}, {8, 15}};
    WriteMaterial("Stone", MaterialFile(22, fields));
    ASSERT_TRUE(pMaterial->Load());
    Resource* walk = pMaterial->GetMapSource(M::kSlotEffectMap0);
    Resource* wood = pMaterial->GetMapSource(M::kSlotEffectMap1);
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(wood, nullptr);
    // The test's own references keep both objects alive after the material lets go of them, so
    // that their counts can still be read. The counts are taken after this and compared by
    // difference.
    walk->AddRef();
    wood->AddRef();
    const u32 walkReferences = walk->GetRefCount(), woodReferences = wood->GetRefCount();

    // Version 5 with a render map in effect map 0 and nothing in effect map 1: one source is
    // replaced, the other only given back, and both modifiers must go.
    MaterialFields older;
    older.iMain = 0x300 | 0x2000000;  // modifier bits in a file without modifier records
    older.aNames = {"Mirror"};
    WriteMaterial("Stone", MaterialFile(5, older));
    ASSERT_TRUE(pMaterial->Reload());
    EXPECT_EQ(walk->GetRefCount(), walkReferences - 1);
    EXPECT_EQ(wood->GetRefCount(), woodReferences - 1);
    EXPECT_EQ(pMaterial->GetMapSourceType(M::kSlotEffectMap0), M::kTextureMapTypeRenderMap);
    EXPECT_EQ(pMaterial->GetMapSource(M::kSlotEffectMap1), nullptr);
    EXPECT_EQ(pMaterial->GetEffectMap0Modifier(), nullptr);
    EXPECT_EQ(pMaterial->GetEffectMap1Modifier(), nullptr);
    // The modifier bits 0x300 are taken away and 0x20 is added, as in the version 5 row of the
    // first test.
    EXPECT_EQ(pMaterial->GetMainFlags(), 0x2000000u | 0x20u);

    // Loading without reloading replaces what the file names, too.
    WriteMaterial("Stone", MaterialFile(22, fields));
    ASSERT_TRUE(pMaterial->Load());
    // The same object as before, because the test's reference kept the clip loaded and the factory
    // hands it out again.
    EXPECT_EQ(pMaterial->GetMapSource(M::kSlotEffectMap0), walk);
    EXPECT_EQ(pMaterial->GetMainFlags(), fields.iMain);
    walk->Release();
    wood->Release();
}

TEST_F(GFXMaterialFileTest, CompareFindsEveryStoredDifference) {
    GFXTexture* texture = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&texture));
    typedef std::function<void(GFXMaterial&)> Change;
    // Each row changes one thing on one of two equal materials, so every value set must differ
    // from the default. The tolerance is tried on both sides: 1 + 5e-7 is equal to 1 and 1 + 5e-6
    // is not. Not-a-number has its own row because a check such as "difference greater than 1e-6"
    // is false for it and would call the two equal.
    const struct {
        const char* szWhat;
        Change fChange;
        bool bSame;
    } cases[] = {
        {"nothing", [](GFXMaterial&) {}, true},
        {"main flags", [](GFXMaterial& m) { m.SetUseFog(true); }, false},
        {"extra flags", [](GFXMaterial& m) { m.SetUseAlphaTest(true); }, false},
        {"addressing", [](GFXMaterial& m) { m.SetTextureAddressingMode(M::kAddressingClamp); }, false},
        {"filtering", [](GFXMaterial& m) { m.SetTextureFilteringMode(M::kFilteringNearest); }, false},
        {"effect type", [](GFXMaterial& m) { m.SetTextureEffectType(M::kEffectDecal); }, false},
        {"priority", [](GFXMaterial& m) { m.SetDrawOrderPriority(1); }, false},
        {"depth bias", [](GFXMaterial& m) { m.SetDepthBias(1); }, false},
        {"shininess", [](GFXMaterial& m) { m.SetShininess(1); }, false},
        {"opacity", [](GFXMaterial& m) { m.SetOpacity(1); }, false},
        {"alpha reference", [](GFXMaterial& m) { m.SetAlphaReference(1); }, false},
        {"emissive", [](GFXMaterial& m) { m.SetEmissiveColor(GFXColor(1u)); }, false},
        {"ambient", [](GFXMaterial& m) { m.SetAmbientColor(GFXColor(1u)); }, false},
        {"diffuse", [](GFXMaterial& m) { m.SetDiffuseColor(GFXColor(1u)); }, false},
        {"specular", [](GFXMaterial& m) { m.SetSpecularColor(GFXColor(1u)); }, false},
        {"fresnel", [](GFXMaterial& m) { m.SetFresnelColor(GFXColor(1u)); }, false},
        {"a source", [texture](GFXMaterial& m) { m.SetSpecularMapTexture(texture); }, false},
        {"a parameter within 1e-6", [](GFXMaterial& m) { m.SetTextureEffectParameter(3, 1.0f + 5e-7f); }, true},
        {"a parameter beyond 1e-6", [](GFXMaterial& m) { m.SetTextureEffectParameter(4, 1.0f + 5e-6f); }, false},
        {"a parameter not a number",
         [](GFXMaterial& m) { m.SetTextureEffectParameter(0, std::numeric_limits<float>::quiet_NaN()); }, false},
        {"extra byte 2", [](GFXMaterial& m) { m.SetExtraByte2(1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        GFXMaterial* a = NewMaterial("A");
        GFXMaterial* b = NewMaterial("B");
        // Both share one texture, so the row without a change also shows that equal sources are
        // accepted.
        a->SetEffectMap0Texture(texture);
        b->SetEffectMap0Texture(texture);
        c.fChange(*b);
        // Asked in both directions, as the answer must not depend on which side holds the change.
        EXPECT_EQ(a->Compare(b), c.bSame);
        EXPECT_EQ(b->Compare(a), c.bSame);
        EXPECT_FALSE(b->Compare(nullptr));
        // Modifiers are told apart by identity: equal records still differ.
        ASSERT_TRUE(a->CreateEffectMap1Modifier());
        ASSERT_TRUE(b->CreateEffectMap1Modifier());
        EXPECT_FALSE(a->Compare(b));
        // With the modifier in place a material must still equal itself: it holds the very same
        // record on both sides.
        EXPECT_TRUE(a->Compare(a));
        a->Release();
        b->Release();
    }
    texture->Release();
}

TEST_F(GFXMaterialFileTest, ReferencedResourcesAreListedOnceWithWhatClipsReferTo) {
    typedef ResourceRef R;
    const R wood(Resource::kTypeTexture, String("Wood")), walk(Resource::kTypeTextureClip, String("Walk")),
        a(Resource::kTypeTexture, String("A")), b(Resource::kTypeTexture, String("B")),
        mirror(Resource::kTypeRenderMap, String("Mirror")), canvas(Resource::kTypePixelMap, String("Canvas"));
    // The order of the expected list counts: slots in file order, each clip followed by its
    // frames. In the row with Walk and A, the specular texture A is already there as a frame of
    // Walk and is not added again. When only textures are asked for, the clip itself is left out
    // but its frames are still listed.
    const struct {
        const char* szWhat;
        u32 iMain;
        u32 iExtra;
        std::vector<std::string> aNames;
        Resource::Type eType;
        std::vector<R> aListed;
    } cases[] = {
        {"one texture in both effect maps", 0x1 | 0x2, 0, {"Wood", "Wood"}, Resource::kTypeAll, {wood}},
        {"a render map asked for by type", 0x2000000 | 0x2, 0, {"Mirror", "Wood"}, Resource::kTypeRenderMap, {mirror}},
        {"a clip with its frames", 0x20000 | 0x8, 0, {"Walk", "A"}, Resource::kTypeAll, {walk, a, b}},
        {"the frames of a clip asked for by type",
         0x40000 | 0x4,
         0,
         {"Walk", "Wood"},
         Resource::kTypeTexture,
         {a, b, wood}},
        {"the frame buffer and a pixel map", 0, 0x10 | 0x8, {"Canvas"}, Resource::kTypeAll, {canvas}},
        {"clips in the normal and specular maps",
         0x100000 | 0x200000,
         0,
         {"Walk", "Walk"},
         Resource::kTypeAll,
         {walk, a, b}},
        {"nothing of the type", 0x1, 0, {"Wood"}, Resource::kTypeMaterial, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        MaterialFields fields;
        fields.iMain = 0x20 | c.iMain;
        fields.iExtra = 0x101 | c.iExtra;
        fields.aNames = c.aNames;
        fields.aModifiers.clear();
        WriteMaterial("Stone", MaterialFile(22, fields));
        ASSERT_TRUE(pMaterial->Reload());
        ResourceRefList list;
        // Returns whether anything was added, so it is false for the row that finds nothing and
        // for the second call with the same list.
        EXPECT_EQ(pMaterial->SearchReferencedResources(c.eType, list, false, true), !c.aListed.empty());
        EXPECT_EQ(std::vector<R>(list.begin(), list.end()), c.aListed);
        // Everything is listed already.
        EXPECT_FALSE(pMaterial->SearchReferencedResources(c.eType, list, false, true));
    }
}

// With only-modified, unmodified sources are left out but clips are still asked for theirs.
TEST_F(GFXMaterialFileTest, OnlyModifiedSourcesAreListedOnRequest) {
    // The plain clip is not modified itself but holds one frame that is. "Changed" can be reached
    // through this clip and again through the specular map.
    GFXTextureClip* clip = nullptr;
    ASSERT_TRUE(GFXTextureClip::Create(&clip));
    clip->SetName(String("Plain"));
    GFXTexture* changedFrame = Modified<GFXTexture>::Make("Changed");
    GFXTexture* plainFrame = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&plainFrame));
    plainFrame->SetName(String("Same"));
    clip->AddTexture(plainFrame);
    clip->AddTexture(changedFrame);
    GFXTextureClip* changedClip = Modified<GFXTextureClip>::Make("ChangedClip");
    pMaterial->SetEffectMap0TextureClip(clip);
    pMaterial->SetEffectMap1Texture(plainFrame);
    pMaterial->SetNormalMapTextureClip(changedClip);
    pMaterial->SetSpecularMapTexture(changedFrame);

    ResourceRefList list;
    // "Changed" is found first, through the clip in effect map 0, and is not repeated for the
    // specular map. "ChangedClip" follows from the normal map. "Plain" and "Same" are passed over.
    EXPECT_TRUE(pMaterial->SearchReferencedResources(Resource::kTypeAll, list, true, false));
    EXPECT_EQ(std::vector<ResourceRef>(list.begin(), list.end()),
              (std::vector<ResourceRef>{ResourceRef(Resource::kTypeTexture, String("Changed")),
                                        ResourceRef(Resource::kTypeTextureClip, String("ChangedClip"))}));
    // Gives back the test's references; the material keeps its own until TearDown releases it.
    for (Resource* resource : std::vector<Resource*>{clip, changedFrame, plainFrame, changedClip}) resource->Release();
}

// A movie that refers to a texture of its own (released as a movie).
struct ReferringMovie : MOVMovie {
    // Answers only for textures or for all types, and never when only modified resources are
    // wanted, so the result shows which arguments the material passed on.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool) const override {
        if (modifiedOnly || (type != kTypeTexture && type != kTypeAll)) return false;
        list.Add(ResourceRef(kTypeTexture, String("Subtitles")));
        return true;
    }
};

// Movies in map slots are asked for their own references with the same arguments, as clips are,
// whether or not the movie itself was listed.
TEST_F(GFXMaterialFileTest, MoviesInMapSlotsListWhatTheyReferTo) {
    static_assert(sizeof(ReferringMovie) == sizeof(MOVMovie), "released as a movie");
    ReferringMovie* movie = nullptr;
    // With true no placement new follows, unlike in Modified, where false is passed and the object
    // is built by hand.
    ASSERT_TRUE(Alloc(movie, true, "ReferringMovie", __LINE__, Memory::kCategoryMovies));
    movie->SetName(String("Intro"));
    pMaterial->SetEffectMap1Movie(movie);
    const ResourceRef intro(Resource::kTypeMovie, String("Intro")), subtitles(Resource::kTypeTexture, String("Subtitles"));
    // The texture row is the telling one: the movie does not fit the type and is not listed, yet
    // its own texture must be. In the movie row the movie turns the request down and only "Intro"
    // is left.
    const struct {
        Resource::Type eType;
        std::vector<ResourceRef> aListed;
    } cases[] = {{Resource::kTypeAll, {intro, subtitles}},
                 {Resource::kTypeTexture, {subtitles}},
                 {Resource::kTypeMovie, {intro}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.eType));
        ResourceRefList list;
        // For textures, true can only come from the movie's own answer, so the material has to
        // pass that result on.
        EXPECT_TRUE(pMaterial->SearchReferencedResources(c.eType, list, false, true));
        EXPECT_EQ(std::vector<ResourceRef>(list.begin(), list.end()), c.aListed);
    }
    movie->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
