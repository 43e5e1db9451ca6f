#include "platform/characters/Ragdoll.h"

#include <string>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace {

using Bone = Ragdoll::Bone;

// A standing adult with the arms hanging, in metres from the pelvis (the ragdoll root, about
// 0.95 m above the feet). Every bone's capsule stands upright in this pose; bones that are
// not joined keep a few centimetres apart, so the body never pushes itself about.
struct BoneShape {
  Bone bone;
  const char* name;
  int parent;  // index of the bone it hangs from; -1 for the pelvis
  Vector3 centre;
  float radius, height;  // capsule, end to end
  float massShare;       // of the whole body, before normalising
  Joint::Kind joint;
  Vector3 anchor;  // where it hangs from its parent
  Vector3 axis;    // twist axis (cone-twist, along the bone away from its parent) or hinge axis
  float a, b;      // cone-twist: swing and twist; hinge: lower and upper, degrees
};

constexpr Vector3 kUp{0, 1, 0};
constexpr Vector3 kDown{0, -1, 0};
constexpr Vector3 kRight{1, 0, 0};
constexpr Joint::Kind kCone = Joint::Kind::ConeTwist;
constexpr Joint::Kind kHinge = Joint::Kind::Hinge;

// A positive turn about +x swings a hanging bone's lower end backwards: knees bend that way,
// elbows the other.
constexpr BoneShape kShapes[Ragdoll::kBoneCount] = {
    {Bone::Pelvis, "Pelvis", -1, {0, 0, 0}, 0.13f, 0.30f, 0.15f, kCone, {}, kUp, 0, 0},
    {Bone::Chest, "Chest", 0, {0, 0.32f, 0}, 0.15f, 0.44f, 0.28f, kCone, {0, 0.12f, 0}, kUp, 25, 20},
    {Bone::Head, "Head", 1, {0, 0.69f, 0}, 0.11f, 0.24f, 0.08f, kCone, {0, 0.57f, 0}, kUp, 40, 45},
    {Bone::UpperArmLeft, "UpperArm.L", 1, {-0.24f, 0.36f, 0}, 0.05f, 0.32f, 0.03f, kCone, {-0.24f, 0.50f, 0}, kDown, 70, 40},
    {Bone::LowerArmLeft, "LowerArm.L", 3, {-0.24f, 0.06f, 0}, 0.045f, 0.30f, 0.025f, kHinge, {-0.24f, 0.21f, 0}, kRight, -140, 0},
    {Bone::UpperArmRight, "UpperArm.R", 1, {0.24f, 0.36f, 0}, 0.05f, 0.32f, 0.03f, kCone, {0.24f, 0.50f, 0}, kDown, 70, 40},
    {Bone::LowerArmRight, "LowerArm.R", 5, {0.24f, 0.06f, 0}, 0.045f, 0.30f, 0.025f, kHinge, {0.24f, 0.21f, 0}, kRight, -140, 0},
    {Bone::UpperLegLeft, "UpperLeg.L", 0, {-0.1f, -0.32f, 0}, 0.075f, 0.46f, 0.10f, kCone, {-0.1f, -0.12f, 0}, kDown, 50, 15},
    {Bone::LowerLegLeft, "LowerLeg.L", 7, {-0.1f, -0.74f, 0}, 0.06f, 0.40f, 0.06f, kHinge, {-0.1f, -0.55f, 0}, kRight, 0, 140},
    {Bone::UpperLegRight, "UpperLeg.R", 0, {0.1f, -0.32f, 0}, 0.075f, 0.46f, 0.10f, kCone, {0.1f, -0.12f, 0}, kDown, 50, 15},
    {Bone::LowerLegRight, "LowerLeg.R", 9, {0.1f, -0.74f, 0}, 0.06f, 0.40f, 0.06f, kHinge, {0.1f, -0.55f, 0}, kRight, 0, 140},
};

constexpr float TotalShare() {
  float sum = 0;
  for (const BoneShape& s : kShapes) sum += s.massShare;
  return sum;
}

}  // namespace

const char* Ragdoll::BoneName(Bone bone) {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kBoneCount ? kShapes[i].name : "";
}

void Ragdoll::Awake() { Build(); }

void Ragdoll::Build() {
  if (!(massKg > 0)) {
    Debug::LogError("Ragdoll on '" + GetGameObject().Name() + "': mass must be above 0 kg; using 70");
    massKg = 70;
  }
  GameObject& root = GetGameObject();
  for (int i = 0; i < kBoneCount; ++i) {
    const BoneShape& s = kShapes[i];
    GameObject& bone = GameObject::Create(s.name);
    bone.GetTransform().SetParent(&root.GetTransform(), false);
    bone.GetTransform().SetLocalPosition(s.centre);
    bone.SetLayer(root.Layer());
    bone.SetTag(root.Tag());
    Rigidbody& body = bone.AddComponent<Rigidbody>();
    body.SetMass(massKg * s.massShare / TotalShare());
    body.SetKinematic(true);
    body.SetContinuousCollision(true);  // thin and fast when it is knocked down
    CapsuleCollider& capsule = bone.AddComponent<CapsuleCollider>();
    capsule.SetRadius(s.radius);
    capsule.SetHeight(s.height);
    capsule.SetEnabled(false);
    bones_[static_cast<size_t>(i)] = bone;
  }
  for (int i = 0; i < kBoneCount; ++i) {
    const BoneShape& s = kShapes[i];
    if (s.parent < 0) continue;
    GameObject* bone = bones_[static_cast<size_t>(i)].Get();
    GameObject* parent = bones_[static_cast<size_t>(s.parent)].Get();
    if (!bone || !parent) continue;
    Joint& j = bone->AddComponent<Joint>();
    j.kind = s.joint;
    j.connectedBody = parent->GetComponent<Rigidbody>();
    j.anchor = s.anchor - s.centre;  // bones stand unturned under the root
    j.axis = s.axis;
    if (s.joint == kHinge) {
      j.lowerDegrees = s.a;
      j.upperDegrees = s.b;
    } else {
      j.swingDegrees = s.a;
      j.twistDegrees = s.b;
    }
  }
}

void Ragdoll::SetRagdollActive(bool active) {
  active_ = active;
  for (int i = 0; i < kBoneCount; ++i) {
    GameObject* bone = bones_[static_cast<size_t>(i)].Get();
    if (!bone) continue;
    Rigidbody* body = bone->GetComponent<Rigidbody>();
    if (!active) {
      // Back into the standing pose, to ride along with the walking body again.
      bone->GetTransform().SetLocalPosition(kShapes[i].centre);
      bone->GetTransform().SetLocalRotation(Quaternion::Identity());
    }
    if (body) body->SetKinematic(!active);
    if (CapsuleCollider* capsule = bone->GetComponent<CapsuleCollider>()) capsule->SetEnabled(active);
  }
}

GameObject* Ragdoll::BoneObject(Bone bone) const {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kBoneCount ? bones_[static_cast<size_t>(i)].Get() : nullptr;
}

Rigidbody* Ragdoll::BoneBody(Bone bone) const {
  GameObject* o = BoneObject(bone);
  return o ? o->GetComponent<Rigidbody>() : nullptr;
}

CapsuleCollider* Ragdoll::BoneCollider(Bone bone) const {
  GameObject* o = BoneObject(bone);
  return o ? o->GetComponent<CapsuleCollider>() : nullptr;
}

Joint* Ragdoll::BoneJoint(Bone bone) const {
  GameObject* o = BoneObject(bone);
  return o ? o->GetComponent<Joint>() : nullptr;
}
