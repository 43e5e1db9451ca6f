/*
 * Collect walks the interpolator's vehicles, skips those HasOwnWheels reports as drawing their own
 * wheels, and adds two pieces per wheel for the rest. HasOwnWheels searches a vehicle's children
 * once and keeps the answer in wheelSets_, which Prune clears of expired entries.
 */
#include "render/WheelDrawer.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"
#include "render/DrawList.h"
#include "render/logic/PoseInterpolator.h"

WheelDrawer::WheelDrawer()
    : tyre_(std::make_shared<Material>("Tyre", Color(0.07f, 0.07f, 0.08f, 1))),
      rim_(std::make_shared<Material>("Rim", Color(0.7f, 0.71f, 0.74f, 1))) {
  tyre_->SetFloat("_Glossiness", 0.15f);
  rim_->SetFloat("_Glossiness", 0.7f);
  rim_->SetFloat("_Metallic", 0.8f);
}

void WheelDrawer::Prune() {
  std::erase_if(wheelSets_, [](const auto& e) { return e.second.token.expired(); });
}

bool WheelDrawer::HasOwnWheels(const VehicleController& v) {
  // An address alone can't identify a vehicle, since a new one may be allocated where a destroyed
  // one stood. The life token tells them apart: a changed token, or the empty one of a fresh
  // entry, forces a new search.
  WheelSet& w = wheelSets_[&v];
  const std::shared_ptr<void> token = v.LifeToken().lock();
  if (w.token.lock() != token) {
    w.token = token;
    w.ownWheels = false;
    for (const MeshRenderer* r : v.GetGameObject().GetComponentsInChildren<MeshRenderer>(true)) {
      if (r->GetMesh() && r->GetMesh()->name == "Wheel") w.ownWheels = true;
    }
  }
  return w.ownWheels;
}

void WheelDrawer::Collect(const PoseInterpolator& poses, float stepFraction, DrawList& list) {
  auto surface = [](const Material& m) {
    return Surface{m.GetColor(), m.GetColor("_EmissionColor"), m.GetFloat("_Glossiness"), m.GetFloat("_Metallic"), 0};
  };
  for (const Handle<VehicleController>& h : poses.Vehicles()) {
    const VehicleController* v = h.Get();
    if (!v || !v->IsActiveAndEnabled() || HasOwnWheels(*v)) continue;
    const int n = v->WheelCount();
    if (n <= 0) continue;
    const GameObject& o = v->GetGameObject();
    // WheelPose answers for the vehicle's actual pose, so position and rotation are both carried
    // over to the drawn pose. Otherwise the wheels would drift from the interpolated body.
    const Pose actual = Pose::Of(o.GetTransform()), drawn = poses.PoseFor(o, stepFraction);
    // The clamped value is also the mesh key: radii of 0.05 and 0.1 share one mesh.
    const float radius = std::clamp(v->WheelRadius(), 0.1f, 3.0f);
    std::shared_ptr<const Mesh>& mesh = meshes_[radius];
    if (!mesh) mesh = MeshFactory::Wheel(radius, radius * 0.7f, 18);
    const Surface tyre = surface(*tyre_), rim = surface(*rim_);
    for (int i = 0; i < n; ++i) {
      Vector3 p;
      Quaternion q;
      v->WheelPose(i, &p, &q);
      const Matrix4x4 model = Matrix4x4::TRS(Pose::Carry(actual, drawn, p), Pose::Carry(actual, drawn, q), Vector3::One());
      list.Add(mesh, 0, model, 1, tyre);
      list.Add(mesh, 1, model, 1, rim);
    }
  }
}
