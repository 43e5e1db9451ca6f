// A character's ragdoll: eleven capsule bones (pelvis, chest, head, upper and lower arms
// and legs) on child objects of the object it sits on, the "ragdoll root" at the pelvis.
// Each bone is a Rigidbody with a CapsuleCollider, joined to the bone it hangs from by a
// Joint (cone-twist at the neck, shoulders, hips and waist; hinges at elbows and knees).
//
// While the character lives the bones are kinematic and their colliders are off, so they
// ride along with the walking body and touch nothing. SetRagdollActive(true) makes them
// dynamic with their colliders on: the body falls limp and stays in one piece.
// AICharacterControl::DisableRagdoll does the same to every body and collider below its
// root, so either switch works.
#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Handle.h"

class CapsuleCollider;
class GameObject;
class Joint;
class Rigidbody;

class Ragdoll : public Component {
 public:
  enum class Bone {
    Pelvis,
    Chest,
    Head,
    UpperArmLeft,
    LowerArmLeft,
    UpperArmRight,
    LowerArmRight,
    UpperLegLeft,
    LowerLegLeft,
    UpperLegRight,
    LowerLegRight,
  };
  static constexpr int kBoneCount = 11;

  // The whole body's mass, shared out over the bones as a person's is. Read when the bones
  // are built (Awake). [Limit: > 0]
  float massKg = 70;

  // true: the bones fall freely, colliders on; false: they ride along, kinematic, colliders off.
  void SetRagdollActive(bool active);
  bool IsRagdollActive() const { return active_; }

  // A bone's object, body, collider and joint (the pelvis has no joint); null before Awake
  // or once destroyed.
  GameObject* BoneObject(Bone bone) const;
  Rigidbody* BoneBody(Bone bone) const;
  CapsuleCollider* BoneCollider(Bone bone) const;
  Joint* BoneJoint(Bone bone) const;
  // "Pelvis", "Chest", "Head", "UpperArm.L", "LowerArm.L", "UpperArm.R", ...
  static const char* BoneName(Bone bone);

 protected:
  void Awake() override;

 private:
  void Build();
  std::array<Handle<GameObject>, kBoneCount> bones_;
  bool active_ = false;
};
