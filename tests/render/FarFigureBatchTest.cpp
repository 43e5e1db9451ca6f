// The far figures' one mesh: each part's triangles rebased onto the batch's vertices (and only
// the vertices they use copied), normals turned by the inverse transpose of the part's
// placement, colours the part's times the vertex's, and a box round all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/logic/FarFigureBatch.h"

namespace {

// Two one-triangle parts side by side and an empty third: part 0 uses vertices 0..2, part 1
// vertices 3..5 (wound the other way round).
Mesh TwoParts() {
  Mesh m;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  const Vector3 slant = Vector3(1, 1, 0).Normalized();
  m.normals = {slant, slant, slant, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  m.colors = {{1, 0.5f, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 0.5f}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  m.indices = {0, 1, 2, 3, 5, 4};
  m.subMeshes = {{0, 3, 0}, {3, 3, 0}, {6, 0, 0}};
  m.RecalculateBounds();
  return m;
}

struct Part {
  int subMesh;
  Matrix4x4 model;
  Color color;
};

}  // namespace

TEST(FarFigureBatch, PlacesRebasesAndColoursEachPartItIsGiven) {
  const Mesh mesh = TwoParts();
  const Matrix4x4 same = Matrix4x4::Identity();
  const Matrix4x4 aside = Matrix4x4::TRS({10, 0, 0}, Quaternion::Identity(), Vector3::One());
  const Matrix4x4 wide = Matrix4x4::TRS(Vector3::Zero(), Quaternion::Identity(), {2, 1, 1});
  // Turned a quarter about z after the stretch: the inverse transpose (the turn of the
  // shortened normal) and the plain inverse (the shortened turned-back normal) part ways.
  const Quaternion quarter = Quaternion::Euler({0, 0, 90});
  const Matrix4x4 turnedWide = Matrix4x4::TRS(Vector3::Zero(), quarter, {2, 1, 1});
  const Vector3 c1 = quarter * Vector3(2, 0, 0), c2 = quarter * Vector3(0, 1, 0);
  const Vector3 turnedLow{std::min({0.0f, c1.x, c2.x}), std::min({0.0f, c1.y, c2.y}), 0};
  const Vector3 turnedHigh{std::max({0.0f, c1.x, c2.x}), std::max({0.0f, c1.y, c2.y}), 0};
  const Color white = Color::White();
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::vector<std::uint32_t> indices;
    size_t vertices;
    Vector3 low, high;          // the box
    Vector3 firstNormal;        // of vertex 0, its way (the programs normalise)
    std::array<int, 4> firstColor;  // bytes of vertex 0
  };
  const Case cases[] = {
      {"a part alone keeps its indices", {{0, same, white}}, {0, 1, 2}, 3, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {255, 128, 255, 255}},
      {"a second part's indices come after the first part's vertices",
       {{0, same, white}, {1, same, white}}, {0, 1, 2, 3, 5, 4}, 6, {0, 0, 0}, {1, 1, 2}, {1, 1, 0}, {255, 128, 255, 255}},
      {"a part whose vertices start late copies only the ones it uses",
       {{1, same, white}}, {0, 2, 1}, 3, {0, 0, 2}, {1, 1, 2}, {0, 0, -1}, {51, 102, 153, 128}},
      {"an empty part adds nothing", {{0, same, white}, {2, same, white}}, {0, 1, 2}, 3, {0, 0, 0}, {1, 1, 0}, {1, 1, 0},
       {255, 128, 255, 255}},
      {"a part moved aside moves its box", {{0, aside, white}}, {0, 1, 2}, 3, {10, 0, 0}, {11, 1, 0}, {1, 1, 0},
       {255, 128, 255, 255}},
      {"a stretched part turns its normals by the inverse transpose, away from the stretched axis",
       {{0, wide, white}}, {0, 1, 2}, 3, {0, 0, 0}, {2, 1, 0}, {0.5f, 1, 0}, {255, 128, 255, 255}},
      {"a turned and stretched part turns the shortened normal with it", {{0, turnedWide, white}}, {0, 1, 2}, 3,
       turnedLow, turnedHigh, quarter * Vector3(0.5f, 1, 0), {255, 128, 255, 255}},
      {"the colour is the part's times the vertex's", {{0, same, {0.5f, 1, 0.2f, 0.5f}}}, {0, 1, 2}, 3, {0, 0, 0},
       {1, 1, 0}, {1, 1, 0}, {128, 128, 51, 128}},
  };
  FarFigureBatch batch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    batch.Clear();
    for (const Part& p : c.parts) batch.Append(mesh, p.subMesh, p.model, p.color);
    EXPECT_EQ(batch.Indices(), c.indices);
    ASSERT_EQ(batch.Vertices().size(), c.vertices);
    const Bounds box = batch.Box();
    EXPECT_LT(Vector3::Distance(box.Min(), c.low), 1e-5f);
    EXPECT_LT(Vector3::Distance(box.Max(), c.high), 1e-5f);
    const PackedVertex& v = batch.Vertices()[0];
    const Vector3 n = Vector3(v.normal[0], v.normal[1], v.normal[2]).Normalized();
    EXPECT_LT(Vector3::Distance(n, c.firstNormal.Normalized()), 1e-5f);
    EXPECT_EQ((std::array<int, 4>{v.color[0], v.color[1], v.color[2], v.color[3]}), c.firstColor);
  }
}

TEST(FarFigureBatch, ClearEmptiesItForTheNextFrame) {
  const Mesh mesh = TwoParts();
  FarFigureBatch batch;
  EXPECT_TRUE(batch.Empty());
  batch.Append(mesh, 1, Matrix4x4::TRS({50, 0, 0}, Quaternion::Identity(), Vector3::One()), Color::White());
  EXPECT_FALSE(batch.Empty());
  batch.Clear();
  EXPECT_TRUE(batch.Empty());
  EXPECT_TRUE(batch.Vertices().empty());
  // The box starts afresh with the next part, not from the parts of the last frame.
  batch.Append(mesh, 0, Matrix4x4::Identity(), Color::White());
  EXPECT_LT(Vector3::Distance(batch.Box().Max(), {1, 1, 0}), 1e-5f);
  EXPECT_LT(Vector3::Distance(batch.Box().Min(), {0, 0, 0}), 1e-5f);
}
