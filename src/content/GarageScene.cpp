/*
 * Builds the garage in queued slices: the hall with its colliders, the orbit camera, then the
 * screen with the show buses and the paint shop, and last the loader panel. If the buses or the
 * layout did not load, a plain screen with a way back to the menu is built at once instead. The
 * show buses, VehicleSelection and ChangeColor hold the same material objects, so a colour written
 * into one of them shows on the bus without a rebuild. Paint values travel both ways: SyncSliders
 * copies the shop's values into the sliders, and each slider's listener passes its value to a
 * ChangeColor setter. Callbacks outlive the build functions, so they hold handles and test them on
 * every use.
 */
#include "content/GarageScene.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/BusCatalog.h"
#include "content/GameMeshes.h"
#include "content/GarageLayout.h"
#include "content/LoaderPanel.h"
#include "content/MenuPalette.h"
#include "content/SceneParts.h"
#include "content/SoundSynth.h"
#include "content/UiFactory.h"
#include "frontend/LoadingManager.h"
#include "game/ButtonNames.h"
#include "game/SavedPaint.h"
#include "game/SceneNames.h"
#include "garage/ChangeColor.h"
#include "garage/DragMouseOrbitAutomated.h"
#include "garage/VehicleSelection.h"
#include "monetisation/AdsManager.h"
#include "platform/SceneManager.h"
#include "platform/Template.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"

namespace GarageScene {

namespace {

using namespace MenuPalette;
using namespace UiFactory;
using SceneParts::Paint;
using SceneParts::Thing;
using MaterialPtr = std::shared_ptr<Material>;

constexpr Color kBox{0.08f, 0.09f, 0.14f, 0.88f};
// Alpha 0: a panel in this colour only groups and places its children.
constexpr Color kClearBox{0.0f, 0.0f, 0.0f, 0.0f};

// Changing this moves the deck but not the bus, whose height is spawnPosition.y in garage.json;
// the two have to be changed together.
constexpr float kTurntableHeight = 0.3f;  // metres; the spawn point stands on it

// The materials of every bus, shared by the bus on show, the paint shop and the tints.
struct BusMaterials {
  // Parallel lists: index i is bus i of the catalogue in all four.
  std::vector<MaterialPtr> body, glass, neon, trim;
};

// Indexes the layout's lists without a check, so each must hold at least `busCount` entries;
// GarageLayout::Parse accepts only lists of exactly the count it is given, and Build passes the
// same count to both.
BusMaterials MakeBusMaterials(const GarageLayout& layout, size_t busCount) {
  BusMaterials m;
  for (size_t i = 0; i < busCount; ++i) {
    m.body.push_back(Paint(layout.bodyMaterials[i], Color::Black(), 1.0f));
    m.glass.push_back(Paint(layout.glassMaterials[i], {0, 0, 0, 0.5f}, 0.9f));
    m.neon.push_back(Paint(layout.neonMaterials[i], Color::Black(), 0.5f));
    // Trim goes neither to SavedPaint nor to the paint shop, so it keeps the designer's colour
    // whatever the player paints.
    m.trim.push_back(Paint("Trim" + std::to_string(i), layout.trimColors[i], 0.4f));
    // Every bus of the carousel shows its saved paint, not only the one the shop targets.
    SavedPaint::ApplyTo(SavedPaint::Read(static_cast<int>(i)), m.body[i].get(), m.glass[i].get(), m.neon[i].get());
  }
  return m;
}

// A bus for show: its body and four wheels, no physics, standing on y = 0.
Template ShowBus(const BusModel& bus, int index, const BusMaterials& m) {
  // Both meshes are made once here and captured by the factory below, so showing the bus again
  // makes new objects but no new geometry.
  auto body = std::shared_ptr<const Mesh>(GameMeshes::BusBody(bus.lengthM, bus.widthM, bus.heightM, bus.drive.wheelbaseM));
  auto wheel = std::shared_ptr<const Mesh>(MeshFactory::Wheel());
  const size_t i = static_cast<size_t>(index);
  // The renderer takes this list in this order: body, glass, neon, trim. The pointers are shared,
  // not cloned, which is what lets the paint shop recolour a bus already standing in the hall.
  std::vector<MaterialPtr> slots{m.body[i], m.glass[i], m.neon[i], m.trim[i]};
  // Static: made on the first call and shared by the wheels of every bus, since no paint setting
  // touches tyres or rims.
  static const MaterialPtr tyre = Paint("Tyre", {0.08f, 0.08f, 0.09f, 1}, 0.1f);
  static const MaterialPtr rim = Paint("Rim", {0.62f, 0.63f, 0.66f, 1}, 0.7f, 0.8f);
  // The factory captures copies of the name and the measures, so it does not depend on the
  // BusModel once this function has returned.
  return Template(bus.name, [name = bus.name, body, wheel, slots, length = bus.lengthM, width = bus.widthM,
                             wheelbase = bus.drive.wheelbaseM]() -> GameObject& {
    GameObject& root = GameObject::Create(name);
    MeshRenderer& r = root.AddComponent<MeshRenderer>();
    r.SetMesh(body);
    r.SetSharedMaterials(slots);
    for (int w = 0; w < 4; ++w) {
      // Each wheel is a child of the body, so placing or turning the root moves the whole bus.
      Thing("Wheel" + std::to_string(w), wheel, {tyre, rim}, GameMeshes::BusWheelPosition(w, length, width, 0.5f, wheelbase), 0,
            &root.GetTransform());
    }
    return root;
  });
}

// The hall: floor, walls, the turntable, lights, and the boxes the camera keeps out of.
void BuildHall(const GarageLayout& layout) {
  GameObject& hall = GameObject::Create("Hall");
  Transform* root = &hall.GetTransform();
  const float w = layout.roomWidth, d = layout.roomDepth, h = layout.roomHeight;
  const MaterialPtr floor = Paint("GarageFloor", {0.34f, 0.35f, 0.37f, 1}, 0.35f);
  const MaterialPtr wall = Paint("GarageWall", {0.72f, 0.7f, 0.66f, 1}, 0.1f);
  const MaterialPtr stripe = Paint("GarageStripe", kYellow, 0.3f);
  const MaterialPtr steel = Paint("GarageSteel", {0.45f, 0.47f, 0.5f, 1}, 0.6f, 0.7f);
  const MaterialPtr deck = Paint("Turntable", {0.22f, 0.23f, 0.26f, 1}, 0.5f, 0.4f);
  const MaterialPtr lamp = Paint("GarageLamp", {1, 0.97f, 0.88f, 1}, 0.2f);
  // The lamp strips only look lit, through emission; the one Light made in this function is
  // GarageLight at the end.
  lamp->SetColor("_EmissionColor", {0.9f, 0.88f, 0.8f, 1});

  Thing("Floor", MeshFactory::QuadGrid(w, d, 8, 8), {floor}, {0, 0, 0}, 0, root);
  struct Side {
    const char* name;
    Vector3 at;
    Vector3 size;
  };
  // Walls are centred at half the height, so they stand on y = 0, and on the room's edge, so half
  // their thickness reaches inwards: with roomWidth 64 the east wall's centre is at x = 32 and its
  // inner face at 31.8.
  const Side sides[] = {{"WallNorth", {0, h * 0.5f, d * 0.5f}, {w, h, 0.4f}},
                        {"WallSouth", {0, h * 0.5f, -d * 0.5f}, {w, h, 0.4f}},
                        {"WallEast", {w * 0.5f, h * 0.5f, 0}, {0.4f, h, d}},
                        {"WallWest", {-w * 0.5f, h * 0.5f, 0}, {0.4f, h, d}}};
  for (const Side& s : sides) {
    GameObject& o = Thing(s.name, MeshFactory::Box(s.size), {wall}, s.at, 0, root);
    // Build gives the camera a mask of exactly this layer. A wall or obstacle on another layer
    // would still be drawn, but the mask would not cover it.
    o.SetLayer(Layers::kBuildings);
    o.AddComponent<BoxCollider>().SetSize(s.size);
  }
  // A painted ring round the turntable and the turntable itself.
  Thing("TurntableRing", MeshFactory::Ring(8.6f, 9.0f, 48), {stripe}, {layout.spawnPosition.x, 0.01f, layout.spawnPosition.z},
        0, root);
  // The disc is centred at half its height, 0.15, so it reaches from the floor to 0.3.
  Thing("Turntable", MeshFactory::Cylinder(8.0f, kTurntableHeight, 48), {deck},
        {layout.spawnPosition.x, kTurntableHeight * 0.5f, layout.spawnPosition.z}, 0, root);
  // An obstacle's position is its centre and its size the full edge lengths, so both are used
  // unconverted; mesh and collider take the same size and have to stay equal, or the camera would
  // stop at something other than what is seen.
  for (const GarageObstacle& ob : layout.obstacles) {
    GameObject& o = Thing(ob.name, MeshFactory::Box(ob.size), {steel}, ob.position, 0, root);
    o.SetLayer(Layers::kBuildings);
    o.AddComponent<BoxCollider>().SetSize(ob.size);
  }
  // The lamps form a two by two grid: i % 2 picks the side in x, i < 2 the side in z. In a 64 by
  // 64 room they hang at x and z of plus or minus 12.8, in the order (-,-), (+,-), (-,+), (+,+).
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 == 0 ? -1.0f : 1.0f) * w * 0.2f;
    const float z = (i < 2 ? -1.0f : 1.0f) * d * 0.2f;
    Thing("CeilingLamp" + std::to_string(i), MeshFactory::Box({6, 0.2f, 0.6f}), {lamp}, {x, h - 0.3f, z}, 0, root);
  }
  GameObject& sun = GameObject::Create("GarageLight");
  sun.GetTransform().SetEulerAngles({62, -30, 0});
  Light& light = sun.AddComponent<Light>();
  light.intensity = 0.9f;
}

void BuildCamera(const GarageCameraSettings& c, std::uint32_t obstacles) {
  // The orbit's target is an object, not a point, so an empty one is put at lookAt to stand for
  // it.
  GameObject& aim = GameObject::Create("CameraTarget");
  aim.GetTransform().SetPosition(c.lookAt);
  GameObject& cam = GameObject::Create("GarageCamera");
  const Quaternion start = Quaternion::Euler(c.startPitchDegrees, c.startYawDegrees, 0);
  cam.GetTransform().SetRotation(start);
  // Steps back from lookAt along the start direction, so the camera faces the point from the
  // start. With the default pitch of 14 degrees and distance 15 it stands 15 x sin 14, about 3.6
  // metres, above lookAt, at a height of about 5.2.
  cam.GetTransform().SetPosition(c.lookAt + start * Vector3(0, 0, -c.distance));
  Camera& camera = cam.AddComponent<Camera>();
  camera.fieldOfView = 50;
  camera.backgroundColor = {0.16f, 0.17f, 0.2f, 1};
  // The settings are copied field by field, so a new one in GarageCameraSettings has no effect
  // until it is copied here too. The start angles are not among them: they reach the camera only
  // through the transform set above.
  DragMouseOrbitAutomated& orbit = cam.AddComponent<DragMouseOrbitAutomated>();
  orbit.target = aim;
  orbit.distance = c.distance;
  orbit.xSpeed = c.xSpeed;
  orbit.ySpeed = c.ySpeed;
  orbit.yMinLimit = c.yMinLimit;
  orbit.yMaxLimit = c.yMaxLimit;
  orbit.distanceMin = c.distanceMin;
  orbit.distanceMax = c.distanceMax;
  orbit.smoothTime = c.smoothTime;
  orbit.autoDegreesPerSecond = c.autoDegreesPerSecond;
  orbit.maxGlideDegreesPerSecond = c.maxGlideDegreesPerSecond;
  orbit.Layermask = obstacles;
  orbit.isAuomated = c.isAutomated;
}

// One labelled slider row of a panel; returns the slider.
Slider& SliderRow(Widget& parent, const std::string& name, const std::string& label, float y, float min, float max) {
  // Coordinates are centres: the label covers x from -210 to -90 and the slider from -80 to 190,
  // which fits the 420 wide section pages with the label flush to their left edge.
  Text& t = MakeText(parent, name + "Label", label, -150, y, 120, 44, 28);
  t.align = TextAlign::Left;
  Slider& s = MakeSlider(parent, name, 55, y, 270, 28);
  // The range is set before a caller attaches a listener, so a value moved by the new limits
  // cannot reach the shop as if the player had dragged it.
  s.SetRange(min, max);
  return s;
}

// The paint shop's controls: PAINT opens them; five sections of sliders, confirm and cancel.
// The sliders follow the shop's working paint whenever the panel opens, on cancel and after
// a step to another bus.
struct PaintControls {
  // Held through a shared pointer by the button callbacks and the arrows' step, which run long
  // after BuildPaintShop has returned. The handles do not own the widgets, so each is tested
  // before use.
  Handle<Slider> r, g, b, gloss, metal, glassR, glassG, glassB, glassA, neonR, neonG, neonB;
  Handle<GameObject> panel;
};

void SyncSliders(const PaintControls& c, const ChangeColor& shop) {
  // All twelve values are copied before the first slider moves. Moving a slider runs its listener,
  // which writes into the shop, so reading the shop inside the loop would mix reading with
  // writing.
  const std::pair<const Handle<Slider>*, float> values[] = {
      {&c.r, shop.R},           {&c.g, shop.G},           {&c.b, shop.B},           {&c.gloss, shop.Glossiness},
      {&c.metal, shop.Metallic}, {&c.glassR, shop.gR},     {&c.glassG, shop.gG},     {&c.glassB, shop.gB},
      {&c.glassA, shop.gA},     {&c.neonR, shop.nR},      {&c.neonG, shop.nG},      {&c.neonB, shop.nB}};
  for (const auto& [slider, value] : values) {
    if (Slider* s = slider->Get()) s->SetValue(value);
  }
}

// Fills the colour block with the PAINT button and the panel it opens, and returns the controls so
// that the caller can sync the sliders after a step to another bus. The references are turned into
// handles at once, because the callbacks made here run later.
std::shared_ptr<PaintControls> BuildPaintShop(Panel& colorSelection, ChangeColor& shop, VehicleSelection& garage) {
  auto controls = std::make_shared<PaintControls>();
  Handle<ChangeColor> shopRef(shop);
  Handle<VehicleSelection> garageRef(garage);
  auto sync = [controls, shopRef] {
    if (ChangeColor* s = shopRef.Get()) SyncSliders(*controls, *s);
  };

  Panel& panel = MakePanel(colorSelection, "PaintPanel", 0, -40, 440, 520, kBox);
  controls->panel = panel.GetGameObject();
  MakeButton(colorSelection, "PaintButton", "PAINT", 0, 250, 400, 70, [controls, shopRef, sync] {
    GameObject* p = controls->panel.Get();
    if (!p) return;
    const bool open = !p->ActiveSelf();
    p->SetActive(open);
    // Only opening syncs the sliders. Closing with this button neither confirms nor reloads, so
    // the working paint stays in the shop and is back on the sliders at the next opening, unless a
    // step to another bus has reloaded it.
    if (open) {
      sync();
      if (ChangeColor* s = shopRef.Get()) s->PaintStart();
    }
  }).color = kYellow;

  struct Section {
    const char* name;
    const char* label;
  };
  // The order matters: the slider rows below are put on panels[0] to panels[4] by number, so a
  // section inserted here shifts them all.
  const Section sections[] = {{"BodySection", "BODY"},
                              {"GlassSection", "GLASS"},
                              {"NeonSection", "NEON"},
                              {"GlossSection", "GLOSS"},
                              {"MetalSection", "METAL"}};
  // Shared, not copied, into the tab callbacks: each callback is made while the lists are still
  // filling. The first tab's would otherwise hold one page and no tab at all.
  auto pages = std::make_shared<std::vector<Handle<GameObject>>>();
  auto tabs = std::make_shared<std::vector<Handle<Button>>>();
  // Plain pointers, used only while this function fills the pages; no callback may capture them.
  std::vector<Panel*> panels;
  // Tabs are 80 wide and 88 apart, from x = -176 to 176, so the row covers -216 to 216 of the
  // panel's 440.
  for (int i = 0; i < 5; ++i) {
    Panel& page = MakePanel(panel, sections[i].name, 0, 10, 420, 300, kClearBox);
    pages->emplace_back(page.GetGameObject());
    panels.push_back(&page);
    // The tab of the section on show wears the shop's yellow, the others slate.
    Button& tab = MakeButton(panel, std::string(sections[i].name) + "Tab", sections[i].label,
                             -176.0f + 88.0f * static_cast<float>(i), 200, 80, 52, [pages, tabs, i, shopRef] {
                               // Goes through every page, so exactly the chosen one ends up open
                               // whichever was open before.
                               for (size_t k = 0; k < pages->size(); ++k) {
                                 const bool chosen = static_cast<int>(k) == i;
                                 if (GameObject* p = (*pages)[k].Get()) p->SetActive(chosen);
                                 if (Button* t = (*tabs)[k].Get()) t->color = chosen ? kYellow : kSlate;
                               }
                               // Runs on every press of a tab, also on the tab already chosen, and
                               // is not told which section it was.
                               if (ChangeColor* s = shopRef.Get()) s->NextSection();
                             });
    tab.color = i == 0 ? kYellow : kSlate;
    tabs->emplace_back(tab);
    // Body alone starts open, matching the yellow given to its tab above.
    if (i > 0) page.GetGameObject().SetActive(false);
  }

  // Connects one slider to one setter of the shop and returns the slider's handle for the way back
  // in SyncSliders. The setter is a member pointer, so all twelve rows share this code; if the
  // shop is gone, a drag does nothing.
  auto bind = [shopRef](Slider& s, void (ChangeColor::*setter)(float)) {
    s.onValueChanged.AddListener([shopRef, setter](float v) {
      if (ChangeColor* c = shopRef.Get()) (c->*setter)(v);
    });
    return Handle<Slider>(s);
  };
  Panel& body = *panels[0];
  controls->r = bind(SliderRow(body, "BodyRed", "RED", 110, 0, 1), &ChangeColor::SetR);
  controls->g = bind(SliderRow(body, "BodyGreen", "GREEN", 55, 0, 1), &ChangeColor::SetG);
  controls->b = bind(SliderRow(body, "BodyBlue", "BLUE", 0, 0, 1), &ChangeColor::SetB);
  // The six fixed tints: each tints the body at once and moves the colour sliders to it, so the
  // shop's preview keeps the tint and a confirm saves it.
  struct Swatch {
    const char* name;
    void (VehicleSelection::*tint)();
    Color color;
  };
  // The colour serves twice: as the button's face and as the value the sliders move to. It
  // therefore has to match what the tint method paints, or the sliders would replace the tint with
  // a different colour.
  const Swatch swatches[] = {{"SwatchYellow", &VehicleSelection::SetYellowColor, {1, 235.0f / 255, 4.0f / 255, 1}},
                             {"SwatchBlack", &VehicleSelection::SetBlackColor, {0, 0, 0, 1}},
                             {"SwatchBlue", &VehicleSelection::SetBlueColor, {0, 0, 1, 1}},
                             {"SwatchRed", &VehicleSelection::SetRedColor, {1, 0, 0, 1}},
                             {"SwatchGreen", &VehicleSelection::SetGreenColor, {0, 1, 0, 1}},
                             {"SwatchWhite", &VehicleSelection::SetWhiteColor, {1, 1, 1, 1}}};
  // Six squares, 52 wide and 66 apart, centred from x = -165 to 165.
  for (int k = 0; k < 6; ++k) {
    const Swatch& s = swatches[k];
    Button& b = MakeButton(body, s.name, "", -165.0f + 66.0f * static_cast<float>(k), -90, 52, 52,
                           [garageRef, controls, tint = s.tint, c = s.color] {
                             // The tint comes first, then the sliders, whose listeners carry the
                             // same colour into the shop. The method pointer and colour are
                             // captured by value, because the swatch table is gone by the time of
                             // a press.
                             if (VehicleSelection* v = garageRef.Get()) (v->*tint)();
                             for (const auto& [slider, value] : {std::pair{&controls->r, c.r},
                                                                 std::pair{&controls->g, c.g},
                                                                 std::pair{&controls->b, c.b}}) {
                               if (Slider* sl = slider->Get()) sl->SetValue(value);
                             }
                           });
    b.color = s.color;
  }
  Panel& glass = *panels[1];
  controls->glassR = bind(SliderRow(glass, "GlassRed", "RED", 110, 0, 1), &ChangeColor::SetGlassR);
  controls->glassG = bind(SliderRow(glass, "GlassGreen", "GREEN", 55, 0, 1), &ChangeColor::SetGlassG);
  controls->glassB = bind(SliderRow(glass, "GlassBlue", "BLUE", 0, 0, 1), &ChangeColor::SetGlassB);
  // This range starts at 0.5, not 0, so the slider cannot make the glass more than half
  // transparent.
  controls->glassA = bind(SliderRow(glass, "GlassOpacity", "TINT", -55, 0.5f, 1), &ChangeColor::SetGlassA);
  Panel& neon = *panels[2];
  controls->neonR = bind(SliderRow(neon, "NeonRed", "RED", 110, 0, 1), &ChangeColor::SetNeonR);
  controls->neonG = bind(SliderRow(neon, "NeonGreen", "GREEN", 55, 0, 1), &ChangeColor::SetNeonG);
  controls->neonB = bind(SliderRow(neon, "NeonBlue", "BLUE", 0, 0, 1), &ChangeColor::SetNeonB);
  controls->gloss = bind(SliderRow(*panels[3], "Gloss", "SHINE", 55, 0, 1), &ChangeColor::SetGloss);
  controls->metal = bind(SliderRow(*panels[4], "Metal", "METAL", 55, 0, 1), &ChangeColor::SetMetal);

  MakeButton(panel, "ConfirmPaint", "CONFIRM", 105, -205, 190, 70, [controls, shopRef] {
    if (ChangeColor* s = shopRef.Get()) s->ConfirmColor();
    if (GameObject* p = controls->panel.Get()) p->SetActive(false);
  }).color = kGreen;
  // The shop must reload before the sync: the sync copies from the shop, so the other way round
  // the sliders would keep the cancelled colours.
  MakeButton(panel, ButtonNames::CancelPaint, "CANCEL", -105, -205, 190, 70, [controls, shopRef, sync] {
    if (ChangeColor* s = shopRef.Get()) s->LoadColor();
    sync();
    if (GameObject* p = controls->panel.Get()) p->SetActive(false);
  }).color = kSlate;
  // The panel starts closed. The PAINT button is its sibling, not its child, and so stays visible
  // to open it.
  panel.GetGameObject().SetActive(false);
  return controls;
}

// Makes the canvas with the VehicleSelection on it, then fills that component's lists and widget
// references as the widgets are made. The paint shop follows near the end, and the arrows get
// their callbacks only after it.
void BuildScreen(const std::vector<BusModel>& buses, const GarageLayout& layout, const BusMaterials& materials) {
  Canvas& canvas = MakeCanvas("GarageCanvas");
  VehicleSelection& garage = canvas.GetGameObject().AddComponent<VehicleSelection>();
  AudioSource& click = canvas.GetGameObject().AddComponent<AudioSource>();
  click.clip = SoundSynth::Get(Sounds::Click);
  garage.ClickSound = click;

  // These lists run in parallel with each other and with the material lists: the same index has to
  // mean the same bus, so each pass adds exactly one entry to every list.
  for (size_t i = 0; i < buses.size(); ++i) {
    const BusModel& bus = buses[i];
    garage.Cars.push_back(ShowBus(bus, static_cast<int>(i), materials));
    garage.Name.push_back(bus.name);
    garage.Price.push_back(bus.price);
    garage.SpeedValue.push_back(static_cast<float>(bus.speed));
    garage.AccelerationValue.push_back(static_cast<float>(bus.acceleration));
    garage.HandleValue.push_back(static_cast<float>(bus.handle));
    garage.GripValue.push_back(static_cast<float>(bus.grip));
  }
  // The garage gets only the body materials, which its fixed tints recolour; the shop further down
  // gets body, glass and neon.
  garage.BodyMaterial = materials.body;
  GameObject& spawn = GameObject::Create("SpawnPoint");
  spawn.GetTransform().SetPosition(layout.spawnPosition);
  spawn.GetTransform().SetEulerAngles({0, layout.spawnYawDegrees, 0});
  garage.SpawnPoint = spawn;

  // ---- top bar: back, the bus's name, the balance ----
  // Each block keeps to its edge or corner of the window; the bus stands in the middle.
  Button& back = MakeButton(canvas, ButtonNames::Back, "BACK", -800, 470, 240, 90, Bind(garage, &VehicleSelection::BackToMainMenu));
  back.color = kSlate;
  back.SetAnchor(Anchor::TopLeft());
  Text& name = MakeText(canvas, "NameText", "", 0, 470, 900, 100, 72, kYellow);
  name.SetAnchor(Anchor::Top());
  garage.NameText = name;
  Panel& balance = MakePanel(canvas, "BalancePanel", 760, 470, 360, 90, kBox);
  balance.SetAnchor(Anchor::TopRight());
  garage.EarningText = MakeText(balance, "EarningText", "0 XP", 0, 0, 340, 80, 50);

  // ---- the stat bars ----
  Panel& stats = MakePanel(canvas, "StatsPanel", -660, 250, 520, 300, kBox);
  stats.SetAnchor(Anchor::TopLeft());
  MakeText(stats, "StatsTitle", "STATS", 0, 115, 480, 50, 34, kYellow);
  // Labels, names and bars share one index, and the four assignments after the loop rely on the
  // order speed, acceleration, handling, grip.
  Slider* bars[4] = {};
  const char* labels[] = {"SPEED", "ACCELERATION", "HANDLING", "GRIP"};
  const char* names[] = {"Speed", "Acceleration", "Handle", "Grip"};
  for (int i = 0; i < 4; ++i) {
    // Rows at y = 55, -5, -65 and -125; the last label ends at -147, just inside the panel's lower
    // edge at -150.
    const float y = 55.0f - 60.0f * static_cast<float>(i);
    Text& t = MakeText(stats, std::string(names[i]) + "Label", labels[i], -125, y, 230, 44, 28);
    t.align = TextAlign::Left;
    bars[i] = &MakeSlider(stats, names[i], 110, y, 240, 26);
    bars[i]->SetRange(0, 100);
  }
  garage.Speed = *bars[0];
  garage.Acceleration = *bars[1];
  garage.Handle = *bars[2];
  garage.Grip = *bars[3];

  // ---- stepping, the price block, buy, select, the video button ----
  Button& left = MakeButton(canvas, ButtonNames::PreviousBus, "<", -860, -60, 120, 200);
  Button& right = MakeButton(canvas, ButtonNames::NextBus, ">", 860, -60, 120, 200);
  left.SetAnchor(Anchor::Left());
  right.SetAnchor(Anchor::Right());
  garage.LeftBtn = left.GetGameObject();
  garage.RightBtn = right.GetGameObject();
  Text& price = MakeText(canvas, "PriceText", "OWNED", 0, -320, 800, 70, 52);
  garage.PriceText = price;
  price.SetAnchor(Anchor::Bottom());
  Button& buy = MakeButton(canvas, ButtonNames::Buy, "BUY", 0, -440, 420, 110, Bind(garage, &VehicleSelection::BuyBtn));
  buy.color = kGreen;
  Button& select = MakeButton(canvas, ButtonNames::Select, "SELECT", 0, -440, 420, 110, Bind(garage, &VehicleSelection::SelectBtn));
  // The label is a child of the button and is used without a null test, so MakeButton has to
  // create a Text there.
  select.GetGameObject().GetComponentInChildren<Text>(true)->color = kInk;
  buy.SetAnchor(Anchor::Bottom());
  select.SetAnchor(Anchor::Bottom());
  garage.buyBtn = buy.GetGameObject();
  garage.selectbtn = select.GetGameObject();
  // BUY and SELECT lie on the same spot, so only one of them should be active at a time; the
  // screen starts with SELECT.
  buy.GetGameObject().SetActive(false);
  // WATCH VIDEO: the click, then a rewarded video from the advert mediation, which pays into
  // the balance when the video has played to its end.
  Button& video = MakeButton(canvas, "WatchVideoButton", "WATCH VIDEO", -560, -440, 380, 90,
                             Bind(garage, &VehicleSelection::WatchVideo));
  video.onClick.AddListener([] {
    // Without an AdsManager this listener does nothing, and the press only runs the garage's own
    // WatchVideo.
    if (AdsManager* ads = AdsManager::instance.Get()) ads->ShowRewardedVideoAds();
  });
  video.color = kSlate;
  video.SetAnchor(Anchor::BottomLeft());

  // ---- the paint shop ----
  Panel& colors = MakePanel(canvas, "ColorSelection", 580, 40, 440, 600, kClearBox);
  colors.SetAnchor(Anchor::Right());
  // This block holds both the PAINT button and its panel, so switching it off hides all the paint
  // controls together.
  garage.ColorSelection = colors.GetGameObject();
  // Beside the paint controls, not under them: the shop paints the bus on show every frame,
  // also while the controls are hidden for a bus not owned.
  GameObject& shopObject = GameObject::Create("PaintShop");
  shopObject.GetTransform().SetParent(&canvas.GetTransform(), false);
  ChangeColor& shop = shopObject.AddComponent<ChangeColor>();
  shopObject.AddComponent<AudioSource>();  // PaintStart takes it for the spray
  // The same pointers as in the show buses' material slots, so what the shop writes is what the
  // bus wears.
  shop.Mat = materials.body;
  shop.GMat = materials.glass;
  shop.Nmat = materials.neon;
  shop.AuSource = click;
  shop.ButtonSound = SoundSynth::Get(Sounds::Click);
  shop.SprayLoadSound = SoundSynth::Get(Sounds::DoorHiss);  // a hiss, like a spray can
  std::shared_ptr<PaintControls> paint = BuildPaintShop(colors, shop, garage);

  // The arrows step the garage, then point the shop at the bus now on show.
  auto step = [h = Handle<VehicleSelection>(garage), s = Handle<ChangeColor>(shop), paint](bool next) {
    VehicleSelection* v = h.Get();
    if (!v) return;
    next ? v->RightBtnFun() : v->LeftBtnFun();
    if (ChangeColor* c = s.Get()) {
      // Reloading comes after the step, so that it concerns the new bus, and before the sync,
      // which copies the reloaded values. Paint that was not confirmed is dropped here.
      c->LoadColor();
      SyncSliders(*paint, *c);
    }
  };
  // Attached only now, because the step needs the shop and its controls, which did not exist when
  // the arrows were made.
  left.onClick.AddListener([step] { step(false); });
  right.onClick.AddListener([step] { step(true); });
  // With one bus there is nothing further to the right. An empty list does not get this far, since
  // Build shows the error screen for it.
  if (buses.size() <= 1) right.GetGameObject().SetActive(false);

  // ---- when the balance is short: beside BUY, bottom right, where the paint controls of an
  // owned bus would be; never over the bus ----
  Panel& short_ = MakePanel(canvas, "NeedMorePanel", 620, -430, 500, 180, {0.45f, 0.1f, 0.1f, 0.9f});
  MakeText(short_, "NeedMoreTitle", "NOT ENOUGH XP", 0, 48, 470, 56, 42, kYellow);
  garage.NeedMoreText = MakeText(short_, "NeedMoreText", "", 0, -2, 470, 44, 32);
  MakeText(short_, "NeedMoreHint", "Complete missions or watch a video.", 0, -52, 470, 40, 26);
  short_.SetAnchor(Anchor::BottomRight());
  short_.GetGameObject().SetActive(false);
  garage.NeedMorePanel = short_.GetGameObject();
  // Same place and size as NeedMorePanel, and made after it, so it covers that panel if both are
  // on.
  Panel& warning = MakePanel(canvas, "WarningPanel", 620, -430, 500, 180, {0.55f, 0.12f, 0.12f, 0.97f});
  MakeText(warning, "WarningTitle", "NOT ENOUGH XP", 0, 30, 470, 66, 48, kYellow);
  MakeText(warning, "WarningLine", "Complete missions to earn more.", 0, -40, 470, 44, 28);
  warning.SetAnchor(Anchor::BottomRight());
  warning.GetGameObject().SetActive(false);
  garage.WarningPanel = warning.GetGameObject();
}

void BuildMissingGarage() {
  Canvas& canvas = MakeCanvas("GarageCanvas");
  MakePanel(canvas, "Background", 0, 0, 1920, 1080, {0.13f, 0.16f, 0.22f, 1.0f});
  MakeText(canvas, "GarageMissing", "THE GARAGE COULD NOT BE LOADED", 0, 60, 1500, 80, 56, kYellow);
  MakeText(canvas, "GarageMissingHint", "buses.json or garage.json is damaged; the log says where.", 0, -20, 1500, 50,
           34);
  // There is no VehicleSelection on this screen to handle going back, so the button asks the
  // LoadingManager itself, and does nothing if there is none.
  MakeButton(canvas, ButtonNames::Back, "BACK TO MENU", 0, -200, 520, 100, [] {
    if (LoadingManager* loader = LoadingManager::instance.Get()) loader->LoadScene(SceneNames::MainMenu);
  });
}

}  // namespace

void Build(SceneBuild& build) {
  // The buses are BusCatalog's, the same list the missions drive; an empty list means
  // buses.json is bad, and BusCatalog has said why.
  const std::vector<BusModel>& buses = BusCatalog::Buses();
  // Loading with the catalogue's own count ties every per-bus list to the buses; the unchecked
  // indexing in MakeBusMaterials relies on it.
  std::optional<GarageLayout> layout =
      buses.empty() ? std::nullopt : GarageLayout::Load(static_cast<int>(buses.size()));
  if (!layout) {
    BuildMissingGarage();
    LoaderPanel::Build();
    return;
  }
  // The hall, the camera, then the buses on show with their screen: each its own slice.
  auto l = std::make_shared<const GarageLayout>(std::move(*layout));
  build.AddStep([l] { BuildHall(*l); }, 1.0f);  // with the physics world, made with its first collider
  build.AddStep([l] { BuildCamera(l->camera, Layers::Mask(Layers::kBuildings)); }, 0.25f);
  // The buses are captured by reference, so the catalogue's list must stay in place until this
  // step has run. The BusMaterials value is a temporary of the step; the materials live on in the
  // buses, the garage and the shop.
  build.AddStep([&buses, l] { BuildScreen(buses, *l, MakeBusMaterials(*l, buses.size())); });
  build.AddStep([] { LoaderPanel::Build(); }, 0.2f);
}

}  // namespace GarageScene
