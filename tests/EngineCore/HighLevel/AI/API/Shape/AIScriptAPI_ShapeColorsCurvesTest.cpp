// The "shape" package's vertex-colour and curve rows through both twins: one table of edge cases
// (painting and reading through locks, channel bytes, subsets at and past the count, destroyed and
// new buffers, dynamic use, bakes outside a scene, curves on plain objects, kept opacities, clamped
// factors, colour blends, one-point and removed curves), accesses outside the lock or the buffer
// that must touch nothing, curves sampled against positions and lengths worked out here, which
// rows mark the bounds out of date, and a bake through the rows equal to the lightmap manager's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ShapeColorsCurvesTest {

class AIScriptAPI_ShapeColorsCurvesTest : public ShapeScriptFixture {
protected:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        // Three subsets of 4 (indexed), 5 and 6 vertices.
        pBlock = Held<GFXMesh>(Resource::kTypeMesh, "Block");
        ASSERT_NE(pBlock, nullptr);
        AddSubset(pBlock, 4, 6);
        AddSubset(pBlock, 5, 0);
        AddSubset(pBlock, 6, 0);
        pBox = AddShape("box", pBlock);
        Add("dummy");
        pLoose = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape, 0x4242);
        ASSERT_NE(pLoose, nullptr);
        Name("loose", pLoose);
        BindTwins();
    }
    void TearDown() override {
        if (pLoose) pLoose->Release();
        ShapeScriptFixture::TearDown();
    }

    // The box without colour buffers and a new plain object under the name 'plain'.
    void Reset() {
        InstanceOf(pBox)->ClearColorVBs();
        pPlain = Add("plain");
    }
    std::string RunThrough(const char* twins, const std::string& statements) {
        return RunThroughTwins(twins, "local S, h, p = twins.shape, obj ( 'box' ), obj ( 'plain' )", statements);
    }

    GFXMesh* pBlock = nullptr;
    Object* pBox = nullptr;
    Object* pPlain = nullptr;
    Object* pLoose = nullptr;
};

// Each case starts from a box without colour buffers and a new plain object.
TEST_F(AIScriptAPI_ShapeColorsCurvesTest, EdgeCasesThroughBothTwins) {
    const struct {
        const char* szStatements;
        const char* szTrace;
    } cases[] = {
        // Written under a write lock, read back under a read lock.
        {"S.createMeshSubsetVertexColorBuffer ( h, 0 ) S.lockMeshSubsetVertexColorBuffer ( h, 0, 2 )"
         " S.setMeshSubsetVertexColor ( h, 0, 2, 255, 128, 0, 255 ) S.unlockMeshSubsetVertexColorBuffer ( h, 0 )"
         " local locked = S.lockMeshSubsetVertexColorBuffer ( h, 0, 1 )"
         " trace = showAll ( locked, S.getMeshSubsetVertexColor ( h, 0, 2 ) )",
         "true,255,128,0,255"},
        // Channels are 0-255 numbers whose truncation's low 8 bits are stored.
        {"S.createMeshSubsetVertexColorBuffer ( h, 1 ) S.lockMeshSubsetVertexColorBuffer ( h, 1, 3 )"
         " S.setMeshSubsetVertexColor ( h, 1, 4, 1, 300, -1, 12.9 )"
         " trace = showAll ( S.getMeshSubsetVertexColor ( h, 1, 4 ) )",
         "1,44,255,12"},
        // A subset at or past the mesh's count makes nothing; no buffer counts 0.
        {"trace = showAll ( S.createMeshSubsetVertexColorBuffer ( h, 3 ),"
         " S.createMeshSubsetVertexColorBuffer ( h, -1 ),"
         " S.getMeshSubsetVertexColorCount ( h, 0 ), S.lockMeshSubsetVertexColorBuffer ( h, 0, 3 ) )",
         "false,false,0,false"},
        // The only buffer destroyed while locked: no dynamic use, no colours for any subset.
        {"S.createMeshSubsetVertexColorBuffer ( h, 1 ) S.lockMeshSubsetVertexColorBuffer ( h, 1, 3 )"
         " S.setMeshSubsetVertexColorBufferDynamic ( h, 1, true ) S.destroyMeshSubsetVertexColorBuffer ( h, 1 )"
         " trace = showAll ( S.isMeshSubsetVertexColorBufferDynamic ( h, 1 ),"
         " S.getMeshSubsetVertexColorCount ( h, 1 ) )"
         " for s = 0, 2 do trace = trace .. '|' .. showAll ( S.getMeshSubsetVertexColor ( h, s, 0 ) ) end",
         "false,0|nil,nil,nil,nil|nil,nil,nil,nil|nil,nil,nil,nil"},
        {"S.createMeshSubsetVertexColorBuffer ( h, 0 ) local before = S.isMeshSubsetVertexColorBufferDynamic ( h, 0 )"
         " S.setMeshSubsetVertexColorBufferDynamic ( h, 0, true ) local on ="
         " S.isMeshSubsetVertexColorBufferDynamic ( h, 0 )"
         " S.setMeshSubsetVertexColorBufferDynamic ( h, 0, false )"
         " trace = showAll ( before, on, S.isMeshSubsetVertexColorBufferDynamic ( h, 0 ) )",
         "false,true,false"},
        // A new buffer reads zeros, and so does one made again over a painted one.
        {"S.createMeshSubsetVertexColorBuffer ( h, 2 ) S.lockMeshSubsetVertexColorBuffer ( h, 2, 1 )"
         " trace = showAll ( S.getMeshSubsetVertexColor ( h, 2, 0 ) ) .. '|' .. showAll ("
         " S.getMeshSubsetVertexColor ( h, 2, 5 ) )"
         " S.lockMeshSubsetVertexColorBuffer ( h, 2, 2 ) S.setMeshSubsetVertexColor ( h, 2, 5, 9, 9, 9, 9 )"
         " S.unlockMeshSubsetVertexColorBuffer ( h, 2 ) S.createMeshSubsetVertexColorBuffer ( h, 2 )"
         " S.lockMeshSubsetVertexColorBuffer ( h, 2, 1 )"
         " trace = trace .. '|' .. showAll ( S.getMeshSubsetVertexColor ( h, 2, 5 ) )",
         "0,0,0,0|0,0,0,0|0,0,0,0"},
        // A buffer on subset 2 only: the others count 0, subset 2 the vertices of its own buffer.
        {"trace = showAll ( S.createMeshSubsetVertexColorBuffer ( h, 2 ), S.getMeshSubsetVertexColorCount ( h, 0 ),"
         " S.getMeshSubsetVertexColorCount ( h, 1 ), S.getMeshSubsetVertexColorCount ( h, 2 ) )",
         "true,0,0,6"},
        // A bake needs an object of a scene, then a shape with what the bake reads.
        {"trace = showAll ( S.computeMeshSubsetVertexColors ( obj ( 'loose' ), 0 ),"
         " S.computeMeshSubsetVertexColors ( nil, 0 ), S.computeMeshSubsetVertexColors ( obj ( 'dummy' ), 0 ),"
         " S.computeMeshSubsetVertexColors ( h, 0 ) )",
         "false,false,false,false"},
        // A Bezier curve on a plain object: a shape of one curve.
        {"trace = showAll ( S.addCurve ( p, 2 ), S.getCurveCount ( p ), S.getCurvePointCount ( p, 0 ),"
         " S.getCurveCount ( obj ( 'dummy' ) ), S.addCurve ( nil, 0 ) )",
         "true,1,0,0,false"},
        // A new curve is white at both ends; colour setters keep the opacity, and the reverse.
        {"S.addCurve ( p, 0 ) trace = showAll ( r3 ( S.getCurveStartColor ( p, 0 ) ) ) .. '|' .. showAll ( r3 ("
         " S.getCurveEndColor ( p, 0 ) ) )"
         " S.setCurveStartOpacity ( p, 0, 0.5 ) S.setCurveStartColor ( p, 0, 1, 0, 0 )"
         " S.setCurveEndColor ( p, 0, 2, -1, 0.5 ) S.setCurveEndOpacity ( p, 0, 0 )"
         " trace = trace .. '|' .. showAll ( r3 ( S.getCurveStartColor ( p, 0 ) ) ) .. '|' .. showAll ( r3 ("
         " S.getCurveEndColor ( p, 0 ) ) )"
         " .. '|' .. showAll ( r3 ( S.evaluateCurve ( p, 0, 0 ) ) ) .. '|' .. showAll ( r3 ("
         " S.evaluateCurve ( p, 0, 1 ) ) )",
         "1,1,1|1,1,1|1,0,0|1,0,0.498|0,0,0,1,0,0,0.498|0,0,0,1,0,0.498,0"},
        // Factors past the ends clamp: 2 is the end and its colour, -1 the start.
        {"S.addCurve ( p, 0 ) S.addCurvePoint ( p, 0, 0, 0, 0 ) S.addCurvePoint ( p, 0, 1, 0, 0 )"
         " S.addCurvePoint ( p, 0, 1, 2, 0 ) S.setCurveStartColor ( p, 0, 1, 0, 0 )"
         " S.setCurveEndColor ( p, 0, 0, 0, 1 )"
         " trace = showAll ( r3 ( S.evaluateCurve ( p, 0, 2 ) ) ) .. '|' .. showAll ( r3 ("
         " S.evaluateCurve ( p, 0, -1 ) ) )",
         "1,2,0,0,0,1,1|0,0,0,1,0,0,1"},
        // Half way from opaque white to transparent black.
        {"S.addCurve ( p, 0 ) S.addCurvePoint ( p, 0, 0, 0, 0 ) S.addCurvePoint ( p, 0, 2, 0, 0 )"
         " S.setCurveEndColor ( p, 0, 0, 0, 0 ) S.setCurveEndOpacity ( p, 0, 0 )"
         " trace = showAll ( r3 ( S.evaluateCurve ( p, 0, 0.5 ) ) )",
         "1,0,0,0.5,0.5,0.5,0.5"},
        // No point: the origin; one point: that point for every factor, and no length.
        {"S.addCurve ( p, 3 ) trace = showAll ( r3 ( S.evaluateCurve ( p, 0, 0.5 ) ) )"
         " S.addCurvePoint ( p, 0, 3, 4, 5 )"
         " trace = trace .. '|' .. showAll ( r3 ( S.evaluateCurve ( p, 0, 0 ) ) ) .. '|' .. showAll ( r3 ("
         " S.evaluateCurve ( p, 0, 0.7 ) ) )"
         " .. '|' .. showAll ( S.getCurveLength ( p, 0 ), S.getCurvePoint ( p, 0, 0 ) )",
         "0,0,0,1,1,1,1|3,4,5,1,1,1,1|3,4,5,1,1,1,1|0,3,4,5"},
        // removeCurve ( 5 ) of two changes nothing; removing curve 0 of three moves the others down.
        {"S.addCurve ( p, 0 ) S.addCurve ( p, 0 ) S.removeCurve ( p, 5 ) trace = showAll ( S.getCurveCount ( p ) )"
         " S.addCurve ( p, 0 ) for c = 0, 2 do for i = 0, c do S.addCurvePoint ( p, c, i, c, 0 ) end end"
         " S.removeCurve ( p, 0 )"
         " trace = trace .. '|' .. showAll ( S.getCurveCount ( p ), S.getCurvePointCount ( p, 0 ),"
         " S.getCurvePoint ( p, 0, 1 ) )",
         "2|2,2,1,1,0"},
        // Indices past the curves or the points: defaults, and nothing changes.
        {"S.addCurve ( p, 0 ) S.addCurvePoint ( p, 0, 1, 2, 3 ) S.addCurvePoint ( p, 3, 7, 7, 7 )"
         " S.setCurvePoint ( p, 0, 1, 7, 7, 7 ) S.removeCurvePoint ( p, 0, 1 ) S.setCurveStartColor ( p, 3, 0, 0, 0 )"
         " trace = showAll ( S.getCurvePointCount ( p, 3 ), S.getCurvePoint ( p, 0, 1 ), S.getCurvePoint ( p, 3, 0 ) )"
         " .. '|' .. showAll ( S.evaluateCurve ( p, 3, 0.5 ) ) .. '|' .. showAll ( S.getCurveLength ( p, 3 ),"
         " S.getCurveStartColor ( p, 3 ) ) .. '|' .. showAll ( S.getCurvePointCount ( p, 0 ),"
         " S.getCurvePoint ( p, 0, 0 ) )",
         "0,0,0,0,0|0,0,0,0,0,0,0|0,0,0,0|1,1,2,3"},
        // A point moved and removed.
        {"S.addCurve ( p, 0 ) S.addCurvePoint ( p, 0, 0, 0, 0 ) S.addCurvePoint ( p, 0, 3, 0, 0 )"
         " S.addCurvePoint ( p, 0, 3, 4, 0 ) local before = S.getCurveLength ( p, 0 )"
         " S.setCurvePoint ( p, 0, 2, 3, 0, 4 ) S.removeCurvePoint ( p, 0, 0 )"
         " trace = showAll ( before, S.getCurvePointCount ( p, 0 ), S.getCurveLength ( p, 0 ),"
         " S.getCurvePoint ( p, 0, 1 ) )",
         "7,2,4,3,0,4"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

// Without a lock, at the vertex count, at -1 (read as 2^32 - 1), at 2^32 - 256 (the largest
// script number below 2^32) and past 2^32 nothing is written or read; the bytes of the buffer stay
// as they were (under ASan a stray access would also stop the run).
TEST_F(AIScriptAPI_ShapeColorsCurvesTest, AccessOutsideTheLockOrTheBufferTouchesNothing) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        Reset();
        EXPECT_EQ(RunThrough(twins,
                             "S.createMeshSubsetVertexColorBuffer ( h, 0 )"
                             " S.setMeshSubsetVertexColor ( h, 0, 0, 9, 9, 9, 9 )"
                             " trace = showAll ( S.getMeshSubsetVertexColor ( h, 0, 0 ) )"),
                  "nil,nil,nil,nil");
        EXPECT_EQ(RunThrough(twins,
                             "S.lockMeshSubsetVertexColorBuffer ( h, 0, 3 )"
                             " for _, v in ipairs ( { 4, -1, 4294967040, 1e10 } ) do"
                             "  S.setMeshSubsetVertexColor ( h, 0, v, 9, 9, 9, 9 )"
                             "  trace = ( trace or '' ) .. showAll ("
                             " S.getMeshSubsetVertexColor ( h, 0, v ) ) .. '|'"
                             " end S.unlockMeshSubsetVertexColorBuffer ( h, 0 )"),
                  "nil,nil,nil,nil|nil,nil,nil,nil|nil,nil,nil,nil|nil,nil,nil,nil|");
        // 2^32 - 1 itself, which script numbers cannot hold, from C++.
        ASSERT_TRUE(AIScriptAPIShape::LockMeshSubsetVertexColorBuffer(pBox, 0, 3));
        AIScriptAPIShape::SetMeshSubsetVertexColor(pBox, 0, 0xFFFFFFFFu, 9, 9, 9, 9);
        EXPECT_FALSE(AIScriptAPIShape::GetMeshSubsetVertexColor(pBox, 0, 0xFFFFFFFFu).bFound);
        AIScriptAPIShape::UnlockMeshSubsetVertexColorBuffer(pBox, 0);
        const GFXVertexBuffer* buffer = InstanceOf(pBox)->GetColorVB(0);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->GetVertexCount(), 4u);
        const u8* bytes = buffer->GetVertexData();
        EXPECT_TRUE(std::all_of(bytes, bytes + 16, [](u8 b) { return b == 0; }));
    }
}

// The arc-length point of a curve after the curve rules: the arc lengths of the points (31 chords
// a segment but for polylines), the segment coordinate found by bisection, then the type's formula.
struct ReferenceCurve {
    int iType;
    std::vector<Vector3> aPoints;

    Vector3 At(float f) const {
        const unsigned n = static_cast<unsigned>(aPoints.size()), Y = n - 1;
        const unsigned i = static_cast<unsigned>(f), j = std::min(i + 1, Y);
        const float u = std::min(1.0f, std::max(0.0f, f - static_cast<float>(i)));
        if (i == j) return aPoints[i];
        if (iType == 0) return aPoints[i] + (aPoints[j] - aPoints[i]) * (f - static_cast<float>(i));
        const Vector3 A = i == 0 ? aPoints[i] : aPoints[i - 1], B = aPoints[i], C = aPoints[j];
        const Vector3 D = j + 1 == n ? aPoints[j] : aPoints[j + 1];
        return (B * 2.0f + (C - A) * u + (A * 2.0f - B * 5.0f + C * 4.0f - D) * (u * u) +
                (B * 3.0f - A - C * 3.0f + D) * (u * u * u)) *
               0.5f;
    }
    // The points' cumulative lengths and, for splines, the samples of each segment.
    void Lengths(std::vector<float>& lengths, std::vector<std::vector<float>>& samples) const {
        const unsigned n = static_cast<unsigned>(aPoints.size());
        lengths.assign(n, 0.0f);
        samples.assign(n, {});
        for (unsigned b = 0; b + 1 < n; ++b) {
            float segment = 0.0f;
            if (iType == 0) {
                segment = (aPoints[b + 1] - aPoints[b]).GetLength();
            } else {
                Vector3 previous = At(static_cast<float>(b));
                for (unsigned k = 1; k <= 31; ++k) {
                    const Vector3 current = At(static_cast<float>(b) + static_cast<float>(k) / 31.0f);
                    segment += (current - previous).GetLength();
                    samples[b].push_back(lengths[b] + segment);
                    previous = current;
                }
            }
            lengths[b + 1] = lengths[b] + segment;
        }
    }
    float Length() const {
        std::vector<float> lengths;
        std::vector<std::vector<float>> samples;
        Lengths(lengths, samples);
        return lengths.back();
    }
    Vector3 AtFraction(float t) const {
        std::vector<float> L;
        std::vector<std::vector<float>> S;
        Lengths(L, S);
        const unsigned n = static_cast<unsigned>(aPoints.size());
        const float x = t * L.back();
        const auto bisect = [x](const std::vector<float>& values) {
            unsigned lo = 0, hi = static_cast<unsigned>(values.size());
            while (hi != lo + 1) {
                const unsigned mid = (lo + hi) / 2;
                (x >= values[mid] ? lo : hi) = mid;
            }
            return lo;
        };
        const unsigned lo = bisect(L);
        if (lo == n - 1) return At(static_cast<float>(lo));
        const std::vector<float>& s = S[lo];
        const unsigned Z = static_cast<unsigned>(s.size());
        float f = 0.0f;
        if (Z > 2) {
            const unsigned k = bisect(s);
            const float g = std::fabs(s[k + 1 < Z ? k + 1 : k] - s[k]) < 1e-6f ? 0.0f : 1.0f / (s[k + 1] - s[k]);
            f = k == Z - 1 ? static_cast<float>(lo + 1)
                           : static_cast<float>(lo) + (static_cast<float>(k) + (x - s[k]) * g) / static_cast<float>(Z);
        } else {
            const float g = std::fabs(L[lo + 1] - L[lo]) < 1e-6f ? 0.0f : 1.0f / (L[lo + 1] - L[lo]);
            f = static_cast<float>(lo) + (x - L[lo]) * g;
        }
        return At(f);
    }
};

std::vector<double> Numbers(const std::string& trace) {
    std::vector<double> numbers;
    std::stringstream stream(trace);
    for (std::string item; std::getline(stream, item, ',');) numbers.push_back(std::stod(item));
    return numbers;
}

TEST_F(AIScriptAPI_ShapeColorsCurvesTest, CurvesMatchAnIndependentArcLengthComputation) {
    const ReferenceCurve curves[] = {
        {0, {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 1, 0)}},
        {3, {Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(3, 2, 1), Vector3(4, 0, 0)}},
    };
    const float factors[] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (const char* twins : PackageTwins::kTwins) {
        for (const ReferenceCurve& curve : curves) {
            SCOPED_TRACE(std::string(twins) + " type " + std::to_string(curve.iType));
            Reset();
            std::string script = "S.addCurve ( p, " + std::to_string(curve.iType) + " ) ";
            for (const Vector3& v : curve.aPoints)
                script += "S.addCurvePoint ( p, 0, " + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                          std::to_string(v.z) + " ) ";
            script += "trace = showAll ( S.getCurveLength ( p, 0 )";
            for (float t : factors) script += ", S.evaluateCurve ( p, 0, " + std::to_string(t) + " )";
            script += " )";
            // evaluateCurve's seven results are cut to one but for the last call.
            const std::vector<double> numbers = Numbers(RunThrough(twins, script));
            ASSERT_EQ(numbers.size(), 1u + 3u + 7u);
            EXPECT_NEAR(numbers[0], curve.Length(), 1e-4);
            for (u32 k = 0; k < 3; ++k) {
                const Vector3 expected = curve.AtFraction(factors[k]);
                EXPECT_NEAR(numbers[1 + k], expected.x, 1e-4) << factors[k];
            }
            const Vector3 end = curve.AtFraction(1.0f);
            EXPECT_NEAR(numbers[4], end.x, 1e-4);
            EXPECT_NEAR(numbers[5], end.y, 1e-4);
            EXPECT_NEAR(numbers[6], end.z, 1e-4);
            // The whole point at each factor.
            for (float t : factors) {
                const std::vector<double> point = Numbers(
                    RunThrough(twins, "trace = showAll ( S.evaluateCurve ( p, 0, " + std::to_string(t) + " ) )"));
                ASSERT_EQ(point.size(), 7u);
                const Vector3 expected = curve.AtFraction(t);
                EXPECT_NEAR(point[0], expected.x, 1e-4) << t;
                EXPECT_NEAR(point[1], expected.y, 1e-4) << t;
                EXPECT_NEAR(point[2], expected.z, 1e-4) << t;
            }
        }
    }
}

// Point changes mark the object's bounds out of date; colours, whole curves and points that are
// not there do not.
TEST_F(AIScriptAPI_ShapeColorsCurvesTest, PointChangesInvalidateTheBounds) {
    const struct {
        const char* szStatements;
        bool bInvalidates;
    } cases[] = {
        {"S.addCurve ( p, 1 )", false},
        {"S.addCurvePoint ( p, 0, 1, 2, 3 )", true},
        {"S.setCurvePoint ( p, 0, 0, 1, 2, 4 )", true},
        {"S.setCurvePoint ( p, 0, 5, 1, 2, 4 )", false},
        {"S.setCurveStartColor ( p, 0, 1, 0, 0 ) S.setCurveEndOpacity ( p, 0, 0.5 )", false},
        {"S.removeCurvePoint ( p, 0, 3 )", false},
        {"S.removeCurvePoint ( p, 0, 0 )", true},
        {"S.addCurvePoint ( p, 4, 1, 2, 3 )", false},
        {"S.removeCurve ( p, 0 )", false},
    };
    for (const char* twins : PackageTwins::kTwins) {
        // Made a shape first: the new block itself updates the bounds.
        Reset();
        EXPECT_EQ(RunThrough(twins, "S.addCurve ( p, 0 )"), "");
        for (const auto& c : cases) {
            pPlain->SetState(pPlain->GetState() & ~static_cast<u32>(Object::kStateBoundingVolumesOutOfDate));
            EXPECT_EQ(RunThrough(twins, c.szStatements), "") << twins;
            EXPECT_EQ((pPlain->GetState() & Object::kStateBoundingVolumesOutOfDate) != 0, c.bInvalidates)
                << twins << ": " << c.szStatements;
        }
        // The plain object became a shape of curves alone, its type kept as given.
        auto* shape = static_cast<ObjectShapeAttributes*>(pPlain->GetAttributes(Object::kTypeShape));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetMeshInstance(), nullptr);
        EXPECT_EQ(RunThrough(twins, "S.addCurve ( p, 263 )"), "");
        ASSERT_EQ(shape->GetCurveCount(), 2u);
        EXPECT_EQ(shape->GetCurveAt(1)->type, 7u);
    }
}

// computeMeshSubsetVertexColors leaves the buffer as the scene's lightmap manager does when it is
// asked directly for a twin of the object.
TEST_F(AIScriptAPI_ShapeColorsCurvesTest, BakeEqualsTheLightmapManagersOwn) {
    GFXMaterial* lit = Material("Lit");
    ASSERT_NE(lit, nullptr);
    lit->SetPreLightingReceiver(true);
    lit->SetDiffuseColor(GFXColor(255, 128, 64, 255));
    pScene->oAmbientColor = GFXColor(0x40, 0x30, 0x20, 0xFF);
    Object* light = Add("lamp", Object::kTypeLight);
    light->SetFlags(light->GetFlags() | Object::kFlagVisible);
    auto* attributes = static_cast<ObjectLightAttributes*>(light->GetAttributes(Object::kTypeLight));
    attributes->SetType(ObjectLightAttributes::kTypePoint);
    // Active, lighting whatever the normals.
    attributes->SetFlags(ObjectLightAttributes::kFlagActive | 0x100);
    attributes->SetColor(GFXColor(0xFF, 0xFF, 0xFF, 0xFF));
    attributes->SetClipMask(0x1);
    attributes->SetRange(20.0f);
    Object* reference = AddShape("reference", pBlock);
    for (Object* shape : {pBox, reference}) {
        shape->SetFlags(shape->GetFlags() | Object::kFlagVisible);
        InstanceOf(shape)->SetMaterial(1, lit);
        InstanceOf(shape)->SetLightMask(0x1);
    }
    ASSERT_TRUE(RunCommand("shape.createMeshSubsetVertexColorBuffer ( obj ( 'reference' ), 1 )"));
    ASSERT_TRUE(pScene->GetLightmapManager()->ComputeVertexColors(reference->GetID(), 1));
    const GFXVertexBuffer* expected = InstanceOf(reference)->GetColorVB(1);
    ASSERT_NE(expected, nullptr);
    const std::vector<u8> want(expected->GetVertexData(), expected->GetVertexData() + 5 * 4);
    // Lit: not the zeros of a new buffer.
    ASSERT_FALSE(std::all_of(want.begin(), want.end(), [](u8 b) { return b == 0; }));
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        Reset();
        EXPECT_EQ(RunThrough(twins,
                             "S.createMeshSubsetVertexColorBuffer ( h, 1 )"
                             " trace = showAll ( S.computeMeshSubsetVertexColors ( h, 1 ),"
                             " S.computeMeshSubsetVertexColors ( h, 0 ) )"),
                  "true,false");
        const GFXVertexBuffer* baked = InstanceOf(pBox)->GetColorVB(1);
        ASSERT_NE(baked, nullptr);
        EXPECT_EQ(std::vector<u8>(baked->GetVertexData(), baked->GetVertexData() + 5 * 4), want);
    }
}

}  // namespace ShapeColorsCurvesTest
