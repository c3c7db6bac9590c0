/*
 * Tests the 4x4 matrix class in two ways: against reference numbers read from a text file, and
 * against properties the matrices must satisfy. The reference tests load the lines of one kind and
 * consume the numbers strictly in file order, inputs first and expected results after them. The
 * other tests build matrices from known or random parts and compare round trips, compositions,
 * special points and degenerate input. Matrices are stored column by column, so m[12] to m[14]
 * hold the translation, and tests that poke single elements rely on this.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;
using Velmora::Test::SameRotation;
using Velmora::Test::VectorsNear;

namespace {

// One line of tests/data/math/matrix_cases.txt: a kind and its numbers.
struct Case {
    std::string kind;
    std::vector<float> values;
    // Index of the next unread number. Each Take call moves it on, so a case can be read through
    // once.
    size_t next = 0;

    // at() throws when a line holds too few numbers, so a damaged case stops the test instead of
    // supplying stray values.
    float Take() { return values.at(next++); }
    Vector3 TakeVector() {
        // Separate declarators are evaluated left to right. Three Take calls written as
        // constructor arguments would run in an unspecified order and could swap the components.
        const float x = Take(), y = Take(), z = Take();
        return Vector3(x, y, z);
    }
    Matrix44 TakeMatrix() {
        Matrix44 M;
        // The file lists the 16 elements in the storage order of m, which is by column.
        for (float& v : M.m) v = Take();
        return M;
    }
};

// Returns the lines whose first word equals kind. A file that cannot be opened gives an empty
// list, not an error, which is why callers assert the number of cases.
std::vector<Case> LoadCases(const std::string& kind) {
    std::ifstream file(VELMORA_TEST_DATA_DIR "/math/matrix_cases.txt");
    std::vector<Case> cases;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        // A fresh case per line starts with no numbers and its cursor at zero.
        Case c;
        in >> c.kind;
        // A blank line leaves the kind empty and is dropped here as well.
        if (c.kind != kind) continue;
        float v;
        while (in >> v) c.values.push_back(v);
        cases.push_back(c);
    }
    return cases;
}

::testing::AssertionResult MatricesNear(const Matrix44& a, const Matrix44& b, float relative) {
    for (int i = 0; i < 16; ++i) {
        // The tolerance is absolute for expected elements up to 1 in size and relative above that:
        // 1e-5 allows an error of 0.002 on an element of 200 but 1e-5 on one of 0.01. The scale
        // comes from b, so the reference belongs there. A tolerance of 0 demands equal elements.
        if (std::fabs(a.m[i] - b.m[i]) > relative * std::fmax(1.0f, std::fabs(b.m[i]))) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

Matrix44 IdentityMatrix() {
    Matrix44 M;
    return M.CreateIdentity();
}

}  // namespace

TEST(Matrix44Reference, ProductsAgreeWithNumpy) {
    const std::vector<Case> cases = LoadCases("product");
    ASSERT_EQ(cases.size(), 40u);
    // Copied on purpose: taking numbers moves the cursor, and the list is const. The other
    // reference loops do the same.
    for (Case c : cases) {
        const Matrix44 A = c.TakeMatrix(), B = c.TakeMatrix(), expected = c.TakeMatrix();
        EXPECT_TRUE(MatricesNear(A * B, expected, 1e-5f));
        // The target may be either operand.
        Matrix44 left = A, right = B;
        // The product must be complete before the operand is overwritten, otherwise later elements
        // would be computed from new values.
        left.SetProduct(left, B);
        right.SetProduct(A, right);
        EXPECT_TRUE(MatricesNear(left, expected, 1e-5f));
        EXPECT_TRUE(MatricesNear(right, expected, 1e-5f));
    }
}

TEST(Matrix44Reference, InverseAndDeterminantAgreeWithNumpy) {
    const std::vector<Case> cases = LoadCases("inverse");
    ASSERT_EQ(cases.size(), 40u);
    for (Case c : cases) {
        const Matrix44 A = c.TakeMatrix(), expected = c.TakeMatrix();
        const float determinant = c.Take();
        Matrix44 inverse;
        // A failed inversion leaves a copy of the source in the target, so comparing further would
        // be pointless.
        ASSERT_TRUE(inverse.SetInverse(A));
        EXPECT_TRUE(MatricesNear(inverse, expected, 1e-4f));
        EXPECT_NEAR(A.Determinant44(), determinant, 1e-4f * std::fmax(1.0f, std::fabs(determinant)));
    }
}

TEST(Matrix44Reference, TransformsAgreeWithNumpy) {
    const std::vector<Case> cases = LoadCases("transform");
    ASSERT_EQ(cases.size(), 40u);
    for (Case c : cases) {
        const Matrix44 M = c.TakeMatrix();
        // After the point come the results of the full transform with division by w, of the 3x3
        // block without translation, and of the affine transform with translation.
        const Vector3 p = c.TakeVector(), r44 = c.TakeVector(), r33 = c.TakeVector(), r34 = c.TakeVector();
        // Division by a small w can make the result large, so the permitted error grows with its
        // length.
        const float tolerance = 1e-4f * std::fmax(1.0f, r44.GetLength());
        EXPECT_TRUE(VectorsNear(M.TransformVector44(p), r44, tolerance));
        EXPECT_TRUE(VectorsNear(M.TransformVector33(p), r33, 1e-4f));
        EXPECT_TRUE(VectorsNear(M.TransformVector34(p), r34, 1e-4f));
        // The four-component overload returns w undivided; dividing here must reproduce the
        // three-component result.
        const Vector4 h = M.TransformVector44(Vector4(p, 1.0f));
        EXPECT_TRUE(VectorsNear(h.GetXYZ() * (1.0f / h.w), r44, tolerance));
    }
}

TEST(Matrix44Reference, RotationsAndTransfosAgreeWithNumpy) {
    for (Case c : LoadCases("rotation")) {
        const Vector3 axis = c.TakeVector();
        const float angle = c.Take();
        Matrix44 M;
        M.CreateRotation(Quaternion().SetAxisAngle(axis, angle));
        EXPECT_TRUE(MatricesNear(M, c.TakeMatrix(), 1e-5f));
    }
    const std::vector<Case> cases = LoadCases("transfo");
    ASSERT_EQ(cases.size(), 20u);
    for (Case c : cases) {
        const Vector3 t = c.TakeVector(), axis = c.TakeVector();
        const float angle = c.Take();
        // Scale and shear follow the angle, and the expected matrix comes last on the line.
        const Vector3 scale = c.TakeVector(), shear = c.TakeVector();
        Matrix44 M;
        M.CreateTransfo(t, Quaternion().SetAxisAngle(axis, angle), scale, shear);
        EXPECT_TRUE(MatricesNear(M, c.TakeMatrix(), 1e-5f));
    }
}

TEST(Matrix44Reference, ProjectionsAgreeWithNumpy) {
    for (Case c : LoadCases("frustum")) {
        // This overload takes the six frustum bounds, while the next group uses the one that takes
        // two angles.
        const float l = c.Take(), r = c.Take(), b = c.Take(), t = c.Take(), n = c.Take(), f = c.Take();
        Matrix44 M;
        EXPECT_TRUE(MatricesNear(M.CreatePersp(l, r, b, t, n, f), c.TakeMatrix(), 1e-5f));
    }
    const std::vector<Case> perspective = LoadCases("perspective");
    ASSERT_EQ(perspective.size(), 20u);
    for (Case c : perspective) {
        const float half = c.Take(), aspect = c.Take(), n = c.Take(), f = c.Take();
        // The file stores the depth range flag as a number; any non-zero value selects depth 0 to
        // 1.
        const bool zeroToOne = c.Take() != 0.0f;
        Matrix44 M;
        // The aspect divides the angle itself, not its tangent, so the reference numbers must
        // follow the same rule.
        M.CreatePersp(half / aspect, half, n, f, zeroToOne);
        EXPECT_TRUE(MatricesNear(M, c.TakeMatrix(), 1e-5f));
        // The full tile is the symmetric projection.
        Matrix44 tile;
        // The tile call has no depth range argument, and its result matches the -1 to 1 form.
        if (!zeroToOne) {
            EXPECT_TRUE(MatricesNear(tile.CreatePerspTile(half / aspect, half, n, f, 0, 0, 1, 1), M, 1e-5f));
        }
    }
    const std::vector<Case> ortho = LoadCases("ortho");
    ASSERT_EQ(ortho.size(), 20u);
    for (Case c : ortho) {
        const float x0 = c.Take(), y0 = c.Take(), x1 = c.Take(), y1 = c.Take(), n = c.Take(), f = c.Take();
        const bool zeroToOne = c.Take() != 0.0f;
        Matrix44 M;
        M.CreateOrtho(Vector2(x0, y0), Vector2(x1, y1), n, f, zeroToOne);
        EXPECT_TRUE(MatricesNear(M, c.TakeMatrix(), 1e-5f));
    }
}

TEST(Matrix44, RotationRuleAndTranslation) {
    Matrix44 M;
    M.CreateTransfo(Vector3(1, 2, 3), Quaternion());
    EXPECT_EQ(M.TransformVector34(Vector3()), Vector3(1, 2, 3));
    // A positive quarter turn about Z takes +X to -Y, the opposite of the usual counter-clockwise
    // rule. Signs elsewhere depend on this convention.
    M.CreateTransfo(Vector3(), Quaternion().SetAxisAngle(Vector3(0, 0, 1), 1.5707964f));
    EXPECT_TRUE(VectorsNear(M.TransformVector33(Vector3(1, 0, 0)), Vector3(0, -1, 0), 1e-6f));
    // A world matrix is parent * local: the local transform acts first.
    Matrix44 parent, local;
    parent.CreateTransfo(Vector3(10, 0, 0), Quaternion());
    local.CreateTransfo(Vector3(), Quaternion().SetAxisAngle(Vector3(0, 0, 1), 1.5707964f));
    // The local turn takes (1, 0, 0) to (0, -1, 0) and the parent then adds 10 in x. The other
    // order would turn (11, 0, 0) into (0, -11, 0).
    EXPECT_TRUE(VectorsNear((parent * local).TransformVector34(Vector3(1, 0, 0)), Vector3(10, -1, 0), 1e-6f));
    // Rotate post-multiplies the block; the translation stays.
    parent.Rotate(Quaternion().SetAxisAngle(Vector3(0, 0, 1), 1.5707964f));
    EXPECT_TRUE(MatricesNear(parent, parent * IdentityMatrix(), 0.0f));
    EXPECT_TRUE(VectorsNear(parent.TransformVector34(Vector3(1, 0, 0)), Vector3(10, -1, 0), 1e-6f));
}

TEST(Matrix44, ComposedAffineTransformsMatchSequentialOnes) {
    RandomGeometry random(7);
    for (int i = 0; i < 100; ++i) {
        Matrix44 A, B;
        // The order in which the arguments draw their random values is unspecified, which is
        // harmless because the test does not need to know them.
        A.CreateTransfo(random.Vector(-5, 5), random.Rotation(), random.Vector(0.5f, 2), random.Vector(-1, 1));
        B.CreateTransfo(random.Vector(-5, 5), random.Rotation(), random.Vector(0.5f, 2), random.Vector(-1, 1));
        const Vector3 p = random.Vector(-3, 3);
        // Applying B and then A must equal the product A * B. The affine transform suffices
        // because neither matrix has a projective bottom row.
        EXPECT_TRUE(VectorsNear((A * B).TransformVector34(p), A.TransformVector34(B.TransformVector34(p)), 1e-3f));
    }
}

TEST(Matrix44, BatchTransformsFollowByteStrides) {
    // Interleaved vertices: position then a 2-float texture coordinate.
    struct Vertex {
        Vector3 position;
        float uv[2];
    };
    Matrix44 M;
    M.CreatePersp(0.6f, 0.8f, 0.5f, 50.0f, false);
    // Gives the projection an x translation as well, so a routine that wrongly adds or omits the
    // translation shows up in x.
    M.m[12] = 0.25f;
    Vertex vertices[5];
    Vector3 packed[5], expected44[5], expected33[5], expected34[5];
    for (int i = 0; i < 5; ++i) {
        // Depths run from -1 to -5, in front of the camera, so w stays away from zero.
        vertices[i].position = Vector3(0.3f * i, -0.2f * i, -1.0f - i);
        vertices[i].uv[0] = vertices[i].uv[1] = 42.0f;
        // The expected results are taken now because the last batch call overwrites these
        // positions.
        expected44[i] = M.TransformVector44(vertices[i].position);
        expected33[i] = M.TransformVector33(vertices[i].position);
        expected34[i] = M.TransformVector34(vertices[i].position);
    }
    // Each stride is the byte distance between successive vectors, so the source skips the texture
    // coordinates while the output is tightly packed. Exact comparison requires the batch and
    // single routines to agree to the last bit.
    M.BatchTransformVector44(5, &vertices[0].position, sizeof(Vertex), packed, sizeof(Vector3));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(packed[i], expected44[i]);
    M.BatchTransformVector33(5, &vertices[0].position, sizeof(Vertex), packed, sizeof(Vector3));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(packed[i], expected33[i]);
    // In place over the interleaved array; the other attributes stay.
    M.BatchTransformVector34(5, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(vertices[i].position, expected34[i]);
        EXPECT_EQ(vertices[i].uv[0], 42.0f);
    }
    // A count of zero accepts null pointers and zero strides.
    M.BatchTransformVector44(0, nullptr, 0, nullptr, 0);

    // A point mapped to w' = 0 is returned undivided.
    Matrix44 flat = IdentityMatrix();
    // With the bottom row all zero, every point gets w = 0.
    flat.m[15] = 0.0f;
    EXPECT_EQ(flat.TransformVector44(Vector3(1, 2, 3)), Vector3(1, 2, 3));
}

TEST(Matrix44, SingularInverseLeavesMatrixUnchanged) {
    Matrix44 M;
    for (int i = 0; i < 16; ++i) M.m[i] = static_cast<float>(i + 1);
    // Storage is by column, so the elements of one row are four apart.
    M.m[1] = M.m[5] = M.m[9] = M.m[13] = 0.0f;  // row 1 is zero
    const Matrix44 before = M;
    EXPECT_FALSE(M.Invert());
    EXPECT_TRUE(MatricesNear(M, before, 0.0f));
    Matrix44 target;
    // Unlike Invert, which keeps its own elements, a failed SetInverse overwrites the target with
    // the source matrix.
    EXPECT_FALSE(target.SetInverse(before));
    EXPECT_TRUE(MatricesNear(target, before, 0.0f));
    // Every term of the determinant contains a factor from the zero row, so the result is exactly
    // zero.
    EXPECT_EQ(before.Determinant44(), 0.0f);

    Matrix44 identity = IdentityMatrix();
    EXPECT_TRUE(identity.Invert());
    EXPECT_TRUE(MatricesNear(identity, IdentityMatrix(), 0.0f));
}

TEST(Matrix44, PerspectiveDepthRanges) {
    Matrix44 M;
    const float angle = 0.78539819f;
    M.CreatePersp(angle, angle, 1.0f, 100.0f, false);
    // The camera looks down -Z: the near distance 1 lies at z = -1 and maps to -1, and the far
    // distance maps to 1.
    EXPECT_NEAR(M.TransformVector44(Vector3(0, 0, -1)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(M.TransformVector44(Vector3(0, 0, -100)).z, 1.0f, 1e-5f);
    // With the flag set, the near plane maps to 0 while the far plane stays at 1.
    M.CreatePersp(angle, angle, 1.0f, 100.0f, true);
    EXPECT_NEAR(M.TransformVector44(Vector3(0, 0, -1)).z, 0.0f, 1e-5f);
    EXPECT_NEAR(M.TransformVector44(Vector3(0, 0, -100)).z, 1.0f, 1e-5f);

    // Two eyes: shifted sideways in opposite directions, symmetric vertically.
    Matrix44 left, right;
    left.CreatePerspStereo(angle, angle, 1.0f, 100.0f, -0.1f, 10.0f);
    right.CreatePerspStereo(angle, angle, 1.0f, 100.0f, 0.1f, 10.0f);
    // m[8] multiplies z in the x row, so after division by w it becomes a constant sideways shift.
    // A negative eye offset makes it positive.
    EXPECT_GT(left.m[8], 0.0f);
    EXPECT_FLOAT_EQ(left.m[8], -right.m[8]);
    EXPECT_EQ(left.m[9], 0.0f);
    // The vertical scale does not depend on the depth range, so the matrix built with depth 0 to 1
    // serves for comparison.
    EXPECT_FLOAT_EQ(left.m[5], M.m[5]);

    // The top-right quarter tile maps its own corner region to the full clip square.
    Matrix44 full, tile;
    full.CreatePersp(angle, angle, 1.0f, 100.0f, false);
    tile.CreatePerspTile(angle, angle, 1.0f, 100.0f, 0.5f, 0.5f, 1.0f, 1.0f);
    const Vector3 corner(0.9f, 0.8f, -5.0f);
    const Vector3 inFull = full.TransformVector44(corner), inTile = tile.TransformVector44(corner);
    // The tile covers 0.5 to 1 of the full image, which is clip range 0 to 1. Stretching that to
    // -1 to 1 gives 2x - 1, so 0.5 lands at 0 and 1 stays at 1.
    EXPECT_NEAR(inTile.x, inFull.x * 2.0f - 1.0f, 1e-5f);
    EXPECT_NEAR(inTile.y, inFull.y * 2.0f - 1.0f, 1e-5f);
}

TEST(Matrix44, DegenerateOrthoAndZeroScaleGiveZerosNotNaN) {
    Matrix44 M;
    // Left equals right and near equals far, so the x and z terms would divide by zero and must be
    // zero instead. The y range from -1 to 1 is valid and gives 2 / 2 = 1.
    M.CreateOrtho(Vector2(2, -1), Vector2(2, 1), 5.0f, 5.0f, false);
    EXPECT_EQ(M.m[0], 0.0f);
    EXPECT_EQ(M.m[12], 0.0f);
    EXPECT_EQ(M.m[10], 0.0f);
    EXPECT_EQ(M.m[14], 0.0f);
    EXPECT_EQ(M.m[5], 1.0f);

    // The reciprocal of the zero x scale must come out as zero, not as infinity, which would turn
    // into NaN when multiplied by zero.
    M.CreateTransfoInv(Vector3(1, 2, 3), Quaternion(), Vector3(0, 2, 1), Vector3());
    for (float v : M.m) EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(M.m[0], 0.0f);

    Matrix44 flattened;
    flattened.CreateTransfo(Vector3(1, 2, 3), Quaternion(), Vector3(1, 0, 0), Vector3(0.5f, 0.25f, 0.75f));
    Vector3 t, scale, shear;
    Quaternion q;
    // Extraction still succeeds with two zero scales; dividing by them to recover the shear would
    // give NaN.
    ASSERT_TRUE(flattened.ExtractTransfo(t, q, scale, shear));
    EXPECT_EQ(scale.y, 0.0f);
    EXPECT_EQ(scale.z, 0.0f);
    EXPECT_FALSE(std::isnan(shear.x) || std::isnan(shear.y) || std::isnan(shear.z));
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
}

TEST(Matrix44, ExtractTransfoRoundTripsWithShear) {
    RandomGeometry random(11);
    for (int i = 0; i < 200; ++i) {
        const Vector3 t = random.Vector(-10, 10), scale = random.Vector(0.3f, 3), shear = random.Vector(-1, 1);
        const Quaternion q = random.Rotation();
        Matrix44 M;
        M.CreateTransfo(t, q, scale, shear);
        // A non-affine bottom row is divided out first.
        for (float& v : M.m) v *= 2.0f;
        Vector3 outT, outScale, outShear;
        Quaternion outQ;
        ASSERT_TRUE(M.ExtractTransfo(outT, outQ, outScale, outShear));
        EXPECT_TRUE(VectorsNear(outT, t, 1e-4f));
        EXPECT_TRUE(VectorsNear(outScale, scale, 1e-4f));
        // The stored y shear is the matrix's own, which folds in x * z.
        EXPECT_TRUE(VectorsNear(outShear, Vector3(shear.x, shear.y + shear.x * shear.z, shear.z), 1e-4f));
        EXPECT_TRUE(SameRotation(outQ, q, 1e-4f));
    }

    Matrix44 mirror = IdentityMatrix();
    mirror.m[0] = -1.0f;
    Vector3 t, scale, shear;
    Quaternion q;
    // A mirror has a negative determinant, which no rotation can express. All three scales turn
    // negative, and a half turn about X restores the signs of y and z: -1 times (1, -1, -1) gives
    // (-1, 1, 1).
    ASSERT_TRUE(mirror.ExtractTransfo(t, q, scale, shear));
    EXPECT_TRUE(VectorsNear(scale, Vector3(-1, -1, -1), 1e-6f));
    EXPECT_TRUE(SameRotation(q, Quaternion(1, 0, 0, 0), 1e-6f));

    Matrix44 projective = IdentityMatrix();
    // The corner element is too close to zero to divide by, so extraction refuses and leaves the
    // translation output untouched.
    projective.m[15] = 1e-7f;
    t = Vector3(5, 5, 5);
    EXPECT_FALSE(projective.ExtractTransfo(t, q, scale, shear));
    EXPECT_EQ(t, Vector3(5, 5, 5));
}

TEST(Matrix44, TransfoInverseUndoesTransfo) {
    RandomGeometry random(13);
    for (int i = 0; i < 100; ++i) {
        const Vector3 t = random.Vector(-10, 10), shear = random.Vector(-1, 1);
        const Quaternion q = random.Rotation();
        const float s = random.Uniform(0.3f, 3.0f);
        // A uniform scale with any shear, and any scale without shear.
        const Vector3 scales[2] = {Vector3(s, s, s), random.Vector(0.3f, 3)};
        // Paired with scales by index: the uniform scale gets the shear and the free scale gets
        // none.
        const Vector3 shears[2] = {shear, Vector3()};
        for (int k = 0; k < 2; ++k) {
            Matrix44 forward, inverse;
            forward.CreateTransfo(t, q, scales[k], shears[k]);
            inverse.CreateTransfoInv(t, q, scales[k], shears[k]);
            EXPECT_TRUE(MatricesNear(inverse * forward, IdentityMatrix(), 1e-4f));
        }
    }
}

TEST(Matrix44, LookAtAndBillboards) {
    Matrix44 M;
    // This is the placement of an object that faces its target, not a view matrix: local +Z points
    // to the target, so (0, 0, 7) lands on it from 7 units away.
    M.CreateLookAt(Vector3(1, 2, 3), Vector3(1, 2, 10), Vector3(0, 1, 0));
    EXPECT_TRUE(VectorsNear(M.TransformVector33(Vector3(0, 0, 1)), Vector3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(VectorsNear(M.TransformVector34(Vector3(0, 0, 7)), Vector3(1, 2, 10), 1e-5f));
    EXPECT_TRUE(VectorsNear(M.TransformVector33(Vector3(0, 1, 0)), Vector3(0, 1, 0), 1e-6f));

    // The line between the two points is parallel to the up vector, so no sideways direction
    // exists. The first two columns become zero, while the third still runs from the second point
    // to the first with length 2.
    M.CreatePointBillboardTransfo(Vector3(0, 5, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), 2.0f);
    EXPECT_EQ(M.GetColumn3(0), Vector3());
    EXPECT_EQ(M.GetColumn3(1), Vector3());
    EXPECT_TRUE(VectorsNear(M.GetColumn3(2), Vector3(0, 2, 0), 1e-6f));
    EXPECT_EQ(M.GetTranslation(), Vector3(0, 5, 0));

    // The second column stays locked to the given axis and carries the y scale. The first turns to
    // stay perpendicular to the view line, here along Z.
    M.CreateAxisBillboardTransfo(Vector3(0, 0, -5), Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 2, 3));
    EXPECT_TRUE(VectorsNear(M.GetColumn3(1), Vector3(0, 2, 0), 1e-6f));
    EXPECT_NEAR(M.GetColumn3(0).Dot(Vector3(0, 0, 1)), 0.0f, 1e-6f);
    EXPECT_NEAR(M.GetColumn3(0).GetLength(), 1.0f, 1e-6f);
}

TEST(Matrix44, ObliqueProjectionPutsNearPlaneOnClipPlane) {
    Matrix44 projection;
    projection.CreatePersp(0.7f, 0.7f, 0.5f, 200.0f, false);
    // A tilted view-space plane 3 units ahead, keeping what lies beyond it (the camera is on its
    // negative side, as for a mirror's clip plane).
    const Plane plane = Plane(0.1f, 0.3f, -1.0f, -3.0f).Normalize();
    Matrix44 oblique;
    oblique.CreateOblique(projection, plane, false);
    Frustum frustum;
    // The oblique matrix corrects clip space, so it multiplies from the left and acts after the
    // projection. Its flag must name the depth range the projection was built with, here -1 to 1.
    frustum.Setup(oblique * projection);
    const Plane& nearPlane = frustum.GetPlane(Frustum::kPlaneNear);
    // Coefficients can be compared directly because both planes have unit normals.
    EXPECT_NEAR(nearPlane.a, plane.a, 1e-4f);
    EXPECT_NEAR(nearPlane.b, plane.b, 1e-4f);
    EXPECT_NEAR(nearPlane.c, plane.c, 1e-4f);
    // The expected distance is -3 / sqrt(1.1), about -2.86, larger than the normal's components,
    // and gets a wider tolerance.
    EXPECT_NEAR(nearPlane.d, plane.d, 1e-3f);
}
