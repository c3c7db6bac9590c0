// The skeleton tests' bench: a started kernel with a work folder to write skeleton files into, the
// writer of those files field by field (versions 1 to 3), and skeletons built by hand.
#pragma once

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/MathTestSupport.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

inline EngineCore::u32 JointKey(const std::string& name) { return EngineCore::Crc32::Compute(name.c_str()); }

// One joint as a file holds it. Version 1 names the joint and its parent; later versions give
// keys (iKey, or the name's key when 0) and version 3 the name too.
struct SkeletonFileJoint {
    std::string sName;
    std::string sParent;
    EngineCore::Vector3 vTranslation;
    EngineCore::Quaternion qRotation;
    EngineCore::Quaternion qOrientation;
    EngineCore::Vector3 vScale = EngineCore::Vector3(1.0f, 1.0f, 1.0f);
    EngineCore::u32 iKey = 0;
    EngineCore::u32 iParentKey = 0;

    EngineCore::u32 Key() const { return iKey ? iKey : JointKey(sName); }
    EngineCore::u32 ParentKey() const { return iParentKey ? iParentKey : (sParent.empty() ? 0 : JointKey(sParent)); }
};

// The engine header, the stored word, the count (the joints' own unless given) and one section per
// joint in the order given.
inline RecordBytes WriteSkeleton(unsigned version, EngineCore::u32 word, const std::vector<SkeletonFileJoint>& joints,
                                 long long count = -1) {
    RecordBytes bytes;
    bytes.Str("WbX").U8(version).U32(word);
    bytes.U32(count < 0 ? static_cast<EngineCore::u32>(joints.size()) : static_cast<EngineCore::u32>(count));
    for (const SkeletonFileJoint& joint : joints) {
        RecordBytes body;
        if (version < 2)
            body.Str(joint.sName);
        else
            body.U32(joint.Key());
        body.Vec3(joint.vTranslation.x, joint.vTranslation.y, joint.vTranslation.z);
        body.Quat(joint.qRotation.x, joint.qRotation.y, joint.qRotation.z, joint.qRotation.w);
        body.Quat(joint.qOrientation.x, joint.qOrientation.y, joint.qOrientation.z, joint.qOrientation.w);
        body.Vec3(joint.vScale.x, joint.vScale.y, joint.vScale.z);
        if (version < 2)
            body.Str(joint.sParent);
        else
            body.U32(joint.ParentKey());
        if (version >= 3) body.Str(joint.sName);
        bytes.Section(body);
    }
    return bytes;
}

class SkeletonFixture : public EngineCore::KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String((oFolder.GetPath() + "/").c_str()));
        ASSERT_TRUE(EngineCore::GFXSkeleton::Create(&pSkeleton));
        pSkeleton->SetName(EngineCore::String("Body"));
    }
    void TearDown() override {
        if (pSkeleton) pSkeleton->Release();
        KernelTestFixture::TearDown();
        EngineCore::Kernel::GetInstance()->SetWorkPath(EngineCore::String(""));
    }

    std::string FilePath(const std::string& name) const { return oFolder / ("Resources/Skeletons/" + name + ".ske"); }
    void WriteFile(const std::string& name, const std::vector<EngineCore::u8>& bytes) {
        oFolder.WriteFile("Resources/Skeletons/" + name + ".ske", std::string(bytes.begin(), bytes.end()));
    }
    void WriteFile(const std::string& name, const RecordBytes& bytes) { WriteFile(name, bytes.Get()); }
    // Writes the file under the skeleton's name and loads it.
    bool Load(const RecordBytes& bytes) {
        WriteFile("Body", bytes);
        return pSkeleton->Load();
    }

    const EngineCore::GFXSkeleton::Joint* Joint(const std::string& name) const {
        EngineCore::u32 index = 0;
        return pSkeleton->SearchJointIndex(JointKey(name), index) ? &pSkeleton->GetJointAt(index) : nullptr;
    }
    EngineCore::u8 Index(const std::string& name) const {
        EngineCore::u32 index = 0;
        return pSkeleton->SearchJointIndex(JointKey(name), index) ? static_cast<EngineCore::u8>(index) : 255;
    }
    // Adds a joint by hand and sets its bind values; call ComputeAbsoluteValues after the last.
    void AddJoint(const std::string& name, const std::string& parent, const EngineCore::Vector3& translation,
                  const EngineCore::Quaternion& rotation = EngineCore::Quaternion(),
                  const EngineCore::Quaternion& orientation = EngineCore::Quaternion()) {
        ASSERT_TRUE(pSkeleton->AddEmptyJoint(EngineCore::String(name.c_str())));
        EngineCore::GFXSkeleton::Joint& joint = pSkeleton->GetJointAt(Index(name));
        joint.vLocalTranslation = translation;
        joint.qLocalRotation = rotation;
        joint.qOrientation = orientation;
        joint.iParentKey = parent.empty() ? 0 : JointKey(parent);
    }

    TemporaryFolder oFolder;
    EngineCore::GFXSkeleton* pSkeleton = nullptr;
};

}  // namespace Test
}  // namespace Velmora
