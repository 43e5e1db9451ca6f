/*
 * Turns each enabled ring into at most two arcs on the draw list: the filled share, and the rest
 * of the turn at a quarter of the alpha. Both come from one cache of meshes keyed by radii and
 * segment count, so rings of the same size and fill share them.
 */
#include "render/FillRingDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"
#include "platform/rendering/FillRing.h"
#include "platform/rendering/MeshFactory.h"
#include "render/DrawList.h"

void FillRingDrawer::Collect(DrawList& list) {
  for (const FillRing* ring : FillRing::Enabled()) CollectRing(*ring, list);
}

void FillRingDrawer::CollectRing(const FillRing& ring, DrawList& list) {
  // The clamps keep the ring at least a centimetre wide: inner -1 and outer 0 become 0 and 0.01.
  const float inner = std::max(ring.innerRadiusMetres, 0.0f);
  const float outer = std::max(ring.outerRadiusMetres, inner + 0.01f);
  // Rounded to the nearest step: a fill of 0.5 is 24 segments, while 0.01 (0.48 of one) is none.
  const int filled = static_cast<int>(std::lround(Mathf::Clamp01(ring.fill) * kSegments));
  auto arc = [&](int segments) -> const std::shared_ptr<const Mesh>& {
    std::shared_ptr<const Mesh>& m = arcs_[{inner, outer, segments}];
    if (!m) m = MeshFactory::RingArc(inner, outer, static_cast<float>(segments) / kSegments, kSegments);
    return m;
  };
  const Transform& t = ring.GetTransform();
  // A hair above the ground and the zone's own marker, so neither flickers through the other.
  const Vector3 at = t.Position() + Vector3(0, 0.03f, 0);
  const Color c = ring.color;
  if (filled > 0) {
    list.Add(arc(filled), 0, Matrix4x4::TRS(at, t.Rotation(), Vector3::One()), 1, Surface{c, Color::Black(), 0, 0, 0.7f});
  }
  if (filled < kSegments) {
    // The empty rest of the track, faint, beginning where the filled part ends.
    const Quaternion rest = t.Rotation() * Quaternion::AngleAxis(360.0f * static_cast<float>(filled) / kSegments, Vector3::Up());
    // With 12 of 48 filled, this arc starts 90 degrees round and spans the other 36.
    list.Add(arc(kSegments - filled), 0, Matrix4x4::TRS(at, rest, Vector3::One()), 1,
             Surface{{c.r, c.g, c.b, c.a * 0.25f}, Color::Black(), 0, 0, 0.2f});
  }
}
