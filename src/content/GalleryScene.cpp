/*
 * Builds a whole show scene in one call, without queueing load steps, and leaves the motion to
 * four small behaviours. The bus and the walkers move on fixed steps, while the progress ring and
 * the camera change once a frame. The behaviours share no state: three keep an angle of their own
 * and the ring reads the game clock. Several numbers in Build and in the behaviours describe the
 * same layout, such as the road's middle radius and the camera's first angle, and have to change
 * together. Register is the way in, since Build is local to these sources.
 */
#include "content/GalleryScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/GameMeshes.h"
#include "content/SceneParts.h"
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Handle.h"
#include "platform/Image.h"
#include "platform/SceneManager.h"
#include "platform/Slider.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "platform/Time.h"
#include "platform/Widget.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/FigureRenderer.h"
#include "platform/rendering/FillRing.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/RenderSettings.h"

namespace {

using MaterialPtr = std::shared_ptr<Material>;

using SceneParts::Paint;
using SceneParts::Thing;

// W can be any component with SetRect. The rectangle is set after the object has its parent, and
// the reference is returned for the caller to set colours and fills.
template <class W>
W& Ui(GameObject& parent, const char* name, float x, float y, float w, float h) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&parent.GetTransform(), false);
  W& widget = o.AddComponent<W>();
  widget.SetRect(x, y, w, h);
  return widget;
}

// Drives the bus round the plaza on fixed steps and turns its wheels.
class GalleryBus : public Behaviour {
 public:
  // Handles, so a wheel destroyed before the bus tests false and is skipped.
  std::vector<Handle<GameObject>> wheels;
  // The middle of the road ring that Build makes from 6.5 to 11.5 m; the lane markings stand on
  // the same 9 m.
  float radiusMetres = 9.0f;
  float speedMetresPerSecond = 5.0f;

 protected:
  void FixedUpdate() override {
    // Speed over radius is the turning rate: 5 / 9 is about 0.56 radians a second, so a lap takes
    // about 11 seconds.
    angle_ += speedMetresPerSecond / radiusMetres * Time::FixedDeltaTime();
    Transform& t = GetTransform();
    t.SetPosition({std::cos(angle_) * radiusMetres, 0.1f, std::sin(angle_) * radiusMetres});
    // Heading along the circle, counter-clockwise seen from above.
    t.SetRotation(Quaternion::LookRotation({-std::sin(angle_), 0, std::cos(angle_)}));
    // Rolling without slipping: 0.5 is the default wheel radius of BusWheelPosition, so 5 m/s
    // turns a wheel 10 radians, about 573 degrees, a second.
    spin_ += speedMetresPerSecond / 0.5f * Time::FixedDeltaTime() * Mathf::Rad2Deg;
    for (const auto& w : wheels) {
      // Local angles, so the wheels roll about the bus's own x axis whatever way it is heading.
      if (w) w->GetTransform().SetLocalEulerAngles({spin_, 0, 0});
    }
  }

 private:
  // The first fixed step moves the bus near this angle, about (7.4, 5.1) on the plaza, so the
  // place Build gives it holds only until then.
  float angle_ = 0.6f;
  float spin_ = 0;
};

// Walks its figure round a circle on fixed steps, as a navigation agent would move it.
class GalleryWalker : public Behaviour {
 public:
  float speedMetresPerSecond = 1.3f;

 protected:
  void Start() override {
    // Taken from the position Build gave the figure: a walker at x = -3 circles round x = -6. It
    // has to be known before the first fixed step, which overwrites the position. The centre keeps
    // the figure's height too, since the offset added to it is flat.
    centre_ = GetTransform().Position() - Vector3::Right() * kRadius;  // it starts at angle 0
  }
  void FixedUpdate() override {
    angle_ += speedMetresPerSecond / kRadius * Time::FixedDeltaTime();
    const Vector3 out{std::cos(angle_), 0, std::sin(angle_)};
    GetTransform().SetPosition(centre_ + out * kRadius);
    // The direction of travel is the derivative of (cos, sin), that is (-sin, cos). It replaces
    // the yaw from the table of people.
    GetTransform().SetRotation(Quaternion::LookRotation({-out.z, 0, out.x}));  // along the circle
  }

 private:
  static constexpr float kRadius = 3.0f;
  Vector3 centre_;
  float angle_ = 0;
};

// Fills its object's progress ring over four seconds, again and again.
class GalleryFill : public Behaviour {
 protected:
  void Update() override {
    if (FillRing* ring = GetComponent<FillRing>()) {
      // The remainder drops back to 0 at each fourth second: at 5 s, 5 / 4 = 1.25 leaves a fill of
      // 0.25.
      ring->fill = static_cast<float>(std::fmod(Time::GameTime() / 4.0, 1.0));
      // From 1.5 to 2 m, the fill lies inside the zone's own ring, which begins at 2.2 m.
      ring->innerRadiusMetres = 1.5f;
      ring->outerRadiusMetres = 2.0f;
    }
  }
};

// Circles the camera round the plaza once a frame, looking at its middle.
class GalleryOrbit : public Behaviour {
 protected:
  void LateUpdate() override {
    // At 0.12 radians a second a full turn takes about 52 seconds.
    angle_ += 0.12f * Time::DeltaTime();
    Transform& t = GetTransform();
    t.SetPosition({std::cos(angle_) * 30.0f, 11.0f, std::sin(angle_) * 30.0f});
    t.LookAt(Vector3(0, 1.5f, 0));
  }

 private:
  // Has to match the angle used for the camera's first position in Build, or the view jumps on the
  // first frame.
  float angle_ = -1.2f;
};

void Build(SceneBuild& build) {
  (void)build;
  RenderSettings::Reset();

  GameObject& sun = GameObject::Create("Sun");
  sun.GetTransform().SetEulerAngles({50, -35, 0});
  sun.AddComponent<Light>();

  GameObject& cam = GameObject::Create("GalleryCamera");
  Camera& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 55;
  cam.AddComponent<GalleryOrbit>();
  // The same pose the orbit starts from, so the view is already right before its first LateUpdate.
  cam.GetTransform().SetPosition({std::cos(-1.2f) * 30.0f, 11.0f, std::sin(-1.2f) * 30.0f});
  cam.GetTransform().LookAt(Vector3(0, 1.5f, 0));

  const MaterialPtr grass = Paint("Grass", {0.36f, 0.55f, 0.3f, 1}, 0.05f);
  const MaterialPtr paving = Paint("Paving", {0.62f, 0.62f, 0.6f, 1}, 0.1f);
  const MaterialPtr asphalt = Paint("Asphalt", {0.2f, 0.21f, 0.23f, 1}, 0.15f);
  const MaterialPtr marking = Paint("Marking", {0.95f, 0.95f, 0.9f, 1}, 0.2f);
  const MaterialPtr white = Paint("Trim", Color::White(), 0.4f);
  const MaterialPtr metal = Paint("Metal", {0.45f, 0.47f, 0.5f, 1}, 0.7f, 0.8f);
  const MaterialPtr glass = Paint("Glass", {0.25f, 0.4f, 0.5f, 0.55f}, 0.9f);
  const MaterialPtr lamp = Paint("Lamp", {1, 0.95f, 0.8f, 1}, 0.2f);
  lamp->SetColor("_EmissionColor", {0.9f, 0.85f, 0.6f, 1});

  // The flat layers lie at different heights, because surfaces at one height would flicker through
  // each other: ground at -0.02, plaza top at 0.03 + 0.05 = 0.08, road at 0.1, markings up to 0.12
  // and the zone ring at 0.13. Things that stand on the plaza use 0.08.
  Thing("Ground", MeshFactory::QuadGrid(220, 220, 11, 11), {grass}, {0, -0.02f, 0});
  Thing("Plaza", MeshFactory::Cylinder(22, 0.1f, 40), {paving}, {0, 0.03f, 0});
  Thing("Road", MeshFactory::Ring(6.5f, 11.5f, 48), {asphalt}, {0, 0.1f, 0});
  for (int i = 0; i < 24; ++i) {
    const float a = 2 * Mathf::Pi * static_cast<float>(i) / 24;
    // A yaw of -a turns the dash's long z side along the circle. At 9 m the 24 dashes are about
    // 2.36 m apart, which leaves gaps of nearly their own length.
    Thing("Marking", MeshFactory::Box({0.2f, 0.02f, 1.2f}), {marking}, {std::cos(a) * 9, 0.11f, std::sin(a) * 9},
          -a * Mathf::Rad2Deg);
  }
  const MaterialPtr zone = Paint("Zone", {0.2f, 0.95f, 0.4f, 0.45f}, 0.0f);
  zone->SetColor("_EmissionColor", {0.1f, 0.5f, 0.2f, 1});
  GameObject& zoneMarker = Thing("ZoneRing", MeshFactory::Ring(2.2f, 2.8f, 40), {zone}, {0, 0.13f, 0});
  // The ring and its driver have to share one object, because GalleryFill looks for the FillRing
  // beside it.
  zoneMarker.AddComponent<FillRing>();
  zoneMarker.AddComponent<GalleryFill>();

  // The bus.
  const MaterialPtr busPaint = Paint("BusPaint", {0.98f, 0.74f, 0.12f, 1}, 0.8f, 0.1f);
  const MaterialPtr neon = Paint("Neon", {0.2f, 0.9f, 1.0f, 1}, 0.0f);
  neon->SetColor("_EmissionColor", {0.2f, 0.9f, 1.0f, 1});
  const MaterialPtr tyre = Paint("Tyre", {0.08f, 0.08f, 0.09f, 1}, 0.1f);
  // The materials go in the order of the mesh's slots: paint, glass, neon, trim. The trim is
  // coloured per vertex, so its material is white to leave those colours as they are.
  GameObject& bus = Thing("Bus", GameMeshes::BusBody(), {busPaint, glass, neon, white}, {9, 0, 0});
  GalleryBus& drive = bus.AddComponent<GalleryBus>();
  const auto wheel = MeshFactory::Wheel();
  for (int w = 0; w < 4; ++w) {
    // The wheel is a child of the bus, so the hub centre counts from the bus and the wheel follows
    // it round.
    GameObject& o = Thing("Wheel" + std::to_string(w), wheel, {tyre, metal}, GameMeshes::BusWheelPosition(w), 0,
                          &bus.GetTransform());
    drive.wheels.emplace_back(o);
  }

  // Street furniture round the plaza's edge.
  const MaterialPtr bark = Paint("Bark", {0.4f, 0.27f, 0.16f, 1}, 0.05f);
  const MaterialPtr leaves = Paint("Leaves", {0.22f, 0.5f, 0.22f, 1}, 0.1f);
  const MaterialPtr fence = Paint("Fence", {0.3f, 0.32f, 0.36f, 1}, 0.3f, 0.5f);
  const auto tree = GameMeshes::Tree(6);
  const auto post = GameMeshes::LampPost(6);
  for (int i = 0; i < 10; ++i) {
    // The half step puts the first at 18 degrees and the rest 36 degrees apart, trees and lamp
    // posts in turn. At 17 m they stand between the road's edge at 11.5 and the plaza's at 22.
    const float a = 2 * Mathf::Pi * (static_cast<float>(i) + 0.5f) / 10;
    const Vector3 at{std::cos(a) * 17, 0.08f, std::sin(a) * 17};
    if (i % 2 == 0) {
      Thing("Tree", tree, {bark, leaves}, at);
    } else {
      // Turns the post's arm, which points to +z, toward the middle. For i = 1 the post is at 54
      // degrees and the yaw is -144, which sends +z to (-0.59, -0.81), straight back along its
      // radius.
      Thing("LampPost", post, {metal, lamp}, at, -90 - a * Mathf::Rad2Deg);
    }
  }
  Thing("Shelter", GameMeshes::BusShelter(), {metal, glass}, {0, 0.08f, -14.5f}, 0);
  Thing("Bin", GameMeshes::Bin(), {white}, {3.2f, 0.08f, -14}, 0);
  for (int i = 0; i < 4; ++i) Thing("Cone", GameMeshes::TrafficCone(), {white}, {-4.0f + static_cast<float>(i) * 1.2f, 0.08f, 14.5f});
  Thing("Fence", GameMeshes::Fence(8), {fence}, {12, 0.08f, 12}, -45);

  // People: jointed figures posed by their animators, walking, standing, seated on the
  // shelter's bench, and one run over (its animator stopped), lying where it fell.
  static const std::shared_ptr<const AnimatorController> people = AnimatorController::FromJson(R"({
    "parameters": [{"name": "Walk", "type": "bool", "default": false},
                   {"name": "Sit", "type": "bool", "default": false}],
    "states": [{"name": "Idle", "length": 2.0, "loop": true}, {"name": "Walk", "length": 1.1, "loop": true},
               {"name": "Sit", "length": 1.5, "loop": true}],
    "defaultState": "Idle",
    "transitions": [
      {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [{"parameter": "Walk", "is": true}]},
      {"from": "Idle", "to": "Sit", "duration": 0.3, "conditions": [{"parameter": "Sit", "is": true}]}]
  })", "the gallery's people");
  struct Person {
    const char* name;
    Vector3 at;
    float yaw;
    const char* pose;  // animator bool to set, or "" to stand, or "down"
    float height;
  };
  const Person persons[] = {
      {"Walker", {-3, 0.08f, -2}, 30, "Walk", 1.75f},     {"Stroller", {4, 0.08f, 3.5f}, -120, "Walk", 1.62f},
      {"Waiting", {1.6f, 0.08f, -12.6f}, 180, "", 1.8f},   {"Seated", {-0.8f, 0.08f, -14.75f}, 0, "Sit", 1.7f},
      {"Child", {2.4f, 0.08f, -12.9f}, 200, "", 1.2f},     {"RunOver", {-6, 0.08f, 6}, 70, "down", 1.75f},
  };
  for (const Person& p : persons) {
    GameObject& o = GameObject::Create(p.name);
    o.GetTransform().SetPosition(p.at);
    o.GetTransform().SetEulerAngles({0, p.yaw, 0});
    Animator& animator = o.AddComponent<Animator>();
    animator.SetController(people);
    FigureRenderer& figure = o.AddComponent<FigureRenderer>();
    figure.heightMetres = p.height;
    const std::string pose = p.pose;
    if (pose == "down") {
      animator.SetEnabled(false);
    } else if (!pose.empty()) {
      // The pose text is itself the parameter's name, so a new pose in the table needs a bool of
      // that name and a transition from Idle in the controller's JSON.
      animator.SetBool(pose, true);
    }
    // Of the poses only "Walk" moves the object; the others play or lie on the spot.
    if (pose == "Walk") o.AddComponent<GalleryWalker>();
  }

  // A ring of buildings beyond the plaza.
  const Color fronts[] = {{0.85f, 0.78f, 0.66f, 1}, {0.7f, 0.42f, 0.36f, 1}, {0.78f, 0.8f, 0.82f, 1},
                          {0.55f, 0.62f, 0.7f, 1}, {0.9f, 0.86f, 0.75f, 1}};
  const MaterialPtr windows = Paint("Windows", {0.2f, 0.3f, 0.42f, 1}, 0.95f, 0.3f);
  const MaterialPtr roof = Paint("Roof", {0.3f, 0.3f, 0.32f, 1}, 0.1f);
  for (int i = 0; i < 12; ++i) {
    const float a = 2 * Mathf::Pi * static_cast<float>(i) / 12;
    // Gives 3 to 9 storeys in a mixed order that repeats after seven buildings: 3, 8, 6, 4, 9, 7,
    // 5.
    const int floors = 3 + (i * 5) % 7;
    const float h = static_cast<float>(floors) * 3.2f;
    // Widths run 12, 18, 16, 14 m and repeat. Neighbours' centres are about 22.8 m apart, so even
    // the widest leave a gap.
    const float w = 12.0f + static_cast<float>((i * 3) % 4) * 2;
    // Each building gets a mesh and a wall material of its own, while windows and roof are shared.
    // The yaw turns the fronts to the middle as for the lamp posts. With a depth of 12 they stand
    // 38 m out, beyond the camera's circle of 30.
    Thing("Building", GameMeshes::Building(w, 12, h, floors), {Paint("Walls", fronts[i % 5], 0.1f), windows, roof},
          {std::cos(a) * 44, 0, std::sin(a) * 44}, -90 - a * Mathf::Rad2Deg);
  }

  // A caption.
  GameObject& canvasObject = GameObject::Create("GalleryCanvas");
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
  // Places on the canvas count from its centre with y upward, so the caption at 470 sits near the
  // top edge at 540.
  canvas.SetRect(0, 0, 1920, 1080);
  GameObject& caption = GameObject::Create("Caption");
  caption.GetTransform().SetParent(&canvasObject.GetTransform(), false);
  Text& text = caption.AddComponent<Text>();
  text.SetRect(0, 470, 1800, 80);
  text.text = "Gallery: every generated mesh";
  text.fontSize = 44;

  // The image kinds of the UI model in one corner: a plain ring, a textured badge filling
  // radially, a bar filling from the left, and a slider.
  Panel& card = Ui<Panel>(canvasObject, "Card", -700, -380, 420, 260);
  // The card is made before the images so that they draw over it. They are its siblings, not its
  // children, so their places count from the canvas's centre.
  card.color = {0.05f, 0.07f, 0.1f, 0.7f};
  Image& ring = Ui<Image>(canvasObject, "Ring", -820, -340, 110, 110);
  ring.color = {0.2f, 0.95f, 0.4f, 1};
  ring.fill = ImageFill::Radial;
  ring.SetFillAmount(0.7f);
  auto texture = std::make_shared<Texture2D>();
  texture->width = texture->height = 64;
  // Four bytes a pixel, 16384 in all, and the loop writes every one.
  texture->rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // A sunburst: warm at the centre, stripes round it, clear outside the disc.
      const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
      // The centre, 31.5, falls between the two middle pixels, so the disc is symmetrical. The
      // distance is about 0.98 at the middle of a side and 1.39 in a corner.
      const float r = std::sqrt(dx * dx + dy * dy) / 32.0f;
      // The angle is shifted to start at 0 and cut every 30 degrees into twelve wedges, the even
      // ones bright. A pixel at 45 degrees becomes 225, falls in wedge 7 and is dark.
      const bool stripe = static_cast<int>((std::atan2(dy, dx) + Mathf::Pi) / (Mathf::Pi / 6)) % 2 == 0;
      // Rows follow one another without padding: x = 2, y = 1 starts at byte (64 + 2) * 4 = 264.
      std::uint8_t* px = &texture->rgba[static_cast<size_t>(y * 64 + x) * 4];
      px[0] = 255;
      px[1] = static_cast<std::uint8_t>(stripe ? 200 : 120);
      // Even in a corner this comes to about 179, so it fits the byte.
      px[2] = static_cast<std::uint8_t>(40 + 100 * r);
      px[3] = r <= 1.0f ? 255 : 0;
    }
  }
  Image& badge = Ui<Image>(canvasObject, "Badge", -660, -340, 110, 110);
  // The sprite shares ownership of the texture, which keeps the pixels alive after Build returns.
  badge.sprite = std::make_shared<Sprite>(Sprite{"Sunburst", texture});
  badge.fill = ImageFill::Radial;
  badge.SetFillAmount(0.6f);
  Image& bar = Ui<Image>(canvasObject, "Bar", -740, -440, 300, 30);
  bar.color = {0.98f, 0.74f, 0.12f, 1};
  bar.fill = ImageFill::Horizontal;
  bar.SetFillAmount(0.4f);
  Slider& slider = Ui<Slider>(canvasObject, "Slider", -740, -480, 300, 26);
  slider.SetValue(0.65f);
}

}  // namespace

namespace GalleryScene {

// Has to run before the scene is asked for by name, since Build is reached through the registry.
void Register() { SceneManager::Register(kName, Build); }

}  // namespace GalleryScene
