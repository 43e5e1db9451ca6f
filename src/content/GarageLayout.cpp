/*
 * Turns the text of garage.json into a GarageLayout, or into one error text. Parse runs one reader
 * per top-level field, joined by &&, so the first failure ends the chain and the layout filled so
 * far is dropped. The readers share a single DataCheck, which holds the error and a prefix for
 * field names; a reader sets the prefix once it has its object and clears it before the next
 * reader runs. The per-bus lists are measured against the caller's bus count, which lets the scene
 * index them by bus without tests of its own.
 */
#include "content/GarageLayout.h"

#include "content/DataCheck.h"

namespace {

using nlohmann::json;

// The 3 is the length asked of the list, so v[0] to v[2] exist once FloatList has succeeded. On
// failure `out` keeps its old value.
bool ReadVector(DataCheck& check, const json& object, std::string_view field, float min, float max, Vector3& out) {
  std::vector<float> v;
  if (!check.FloatList(object, field, min, max, v, 3)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

// Appends one name per bus, so entry i belongs to bus i and `out` must start empty. A bad entry
// leaves the earlier names appended; Parse then drops the whole layout. Two buses may carry the
// same name, since nothing here compares them.
bool ReadNames(DataCheck& check, const json& materials, std::string_view field, int busCount,
               std::vector<std::string>& out) {
  const json* list = check.OnePer(materials, field, static_cast<size_t>(busCount), "bus", "buses");
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& v = (*list)[i];
    // The type is tested first because get<std::string>() throws on a value that is not a text.
    if (!v.is_string() || v.get<std::string>().empty()) {
      return check.Fail(DataCheck::Item(field, i), "must be a text that is not empty");
    }
    out.push_back(v.get<std::string>());
  }
  return true;
}

bool ReadSpawn(DataCheck& check, const json& doc, GarageLayout& g) {
  const json* spawn = check.Object(doc, "spawnPoint", "a position and a yawDegrees", {"position", "yawDegrees"});
  if (!spawn) return false;
  // With the prefix an error names spawnPoint.position rather than just position.
  check.SetPrefix("spawnPoint.");
  const bool ok = ReadVector(check, *spawn, "position", -500, 500, g.spawnPosition) &&
                  check.Float(*spawn, "yawDegrees", -360, 360, g.spawnYawDegrees);
  check.SetPrefix("");
  return ok;
}

bool ReadCamera(DataCheck& check, const json& doc, GarageCameraSettings& c) {
  const json* cam = check.Object(doc, "camera", "the orbit camera's settings",
                                 {"lookAt", "startPitchDegrees", "startYawDegrees", "distance", "xSpeed", "ySpeed",
                                  "yMinLimit", "yMaxLimit", "distanceMin", "distanceMax", "smoothTime",
                                  "autoDegreesPerSecond", "maxGlideDegreesPerSecond", "isAutomated"});
  if (!cam) return false;
  check.SetPrefix("camera.");
  // Each number is first held to its own fixed range; the tests between fields follow once all of
  // them have been read.
  bool ok = ReadVector(check, *cam, "lookAt", -100, 100, c.lookAt) &&
            check.Float(*cam, "startPitchDegrees", 0, 89, c.startPitchDegrees) &&
            check.Float(*cam, "startYawDegrees", -360, 360, c.startYawDegrees) &&
            check.Float(*cam, "distance", 0.1f, 200, c.distance) && check.Float(*cam, "xSpeed", 0, 1000, c.xSpeed) &&
            check.Float(*cam, "ySpeed", 0, 1000, c.ySpeed) && check.Float(*cam, "yMinLimit", -89, 89, c.yMinLimit) &&
            check.Float(*cam, "yMaxLimit", -89, 89, c.yMaxLimit) &&
            check.Float(*cam, "distanceMin", 0.1f, 200, c.distanceMin) &&
            check.Float(*cam, "distanceMax", 0.1f, 200, c.distanceMax) &&
            check.Float(*cam, "smoothTime", 0.01f, 100, c.smoothTime) &&
            check.Float(*cam, "autoDegreesPerSecond", 0, 360, c.autoDegreesPerSecond) &&
            check.Float(*cam, "maxGlideDegreesPerSecond", 0, 720, c.maxGlideDegreesPerSecond) && check.Bool(*cam, "isAutomated", c.isAutomated);
  // Equal pitch limits fail, while distanceMin may equal distanceMax, which leaves a single
  // permitted distance.
  if (ok && !(c.yMinLimit < c.yMaxLimit)) ok = check.Fail("yMinLimit", "must be below yMaxLimit");
  if (ok && c.distanceMin > c.distanceMax) ok = check.Fail("distanceMin", "must not be above distanceMax");
  // With limits of 0.5 and 15 a distance of 15 passes and 16 fails, though both lie inside the
  // field's own range of 0.1 to 200.
  if (ok && (c.distance < c.distanceMin || c.distance > c.distanceMax)) {
    ok = check.Fail("distance", "must lie from distanceMin to distanceMax");
  }
  // The camera reads its starting pitch back as 0 to 360 degrees: a start outside the limits
  // would jump to one of them on the first frame.
  if (ok && (c.startPitchDegrees < c.yMinLimit || c.startPitchDegrees > c.yMaxLimit)) {
    // A start of 85 passes its own range of 0 to 89 but fails here when yMaxLimit is 80.
    ok = check.Fail("startPitchDegrees", "must lie from yMinLimit to yMaxLimit");
  }
  check.SetPrefix("");
  return ok;
}

bool ReadRoom(DataCheck& check, const json& doc, GarageLayout& g) {
  const json* room = check.Object(doc, "room", "a width, a depth and a height", {"width", "depth", "height"});
  if (!room) return false;
  check.SetPrefix("room.");
  const bool ok = check.Float(*room, "width", 10, 1000, g.roomWidth) &&
                  check.Float(*room, "depth", 10, 1000, g.roomDepth) &&
                  check.Float(*room, "height", 4, 200, g.roomHeight);
  check.SetPrefix("");
  return ok;
}

bool ReadObstacles(DataCheck& check, const json& doc, std::vector<GarageObstacle>& out) {
  const json* list = check.List(doc, "obstacles", "boxes, each with a name, a position and a size");
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& o = (*list)[i];
    const std::string item = DataCheck::Item("obstacles", i);
    if (!check.Entry(o, item, "a name, a position and a size", {"name", "position", "size"})) return false;
    // Names the entry while its fields are read. The early return below leaves the prefix set,
    // which affects no later field because Parse stops at the first failure.
    check.SetPrefix(item + ".");
    GarageObstacle ob;
    if (!check.String(o, "name", ob.name) || !ReadVector(check, o, "position", -500, 500, ob.position) ||
        !ReadVector(check, o, "size", 0.05f, 500, ob.size)) {
      return false;
    }
    check.SetPrefix("");
    out.push_back(std::move(ob));
  }
  return true;
}

bool ReadMaterials(DataCheck& check, const json& doc, int busCount, GarageLayout& g) {
  const json* materials = check.Object(doc, "materials", "the lists body, glass and neon", {"body", "glass", "neon"});
  if (!materials) return false;
  check.SetPrefix("materials.");
  const bool ok = ReadNames(check, *materials, "body", busCount, g.bodyMaterials) &&
                  ReadNames(check, *materials, "glass", busCount, g.glassMaterials) &&
                  ReadNames(check, *materials, "neon", busCount, g.neonMaterials);
  check.SetPrefix("");
  return ok;
}

bool ReadTrims(DataCheck& check, const json& doc, int busCount, std::vector<Color>& out) {
  const json* trims = check.OnePer(doc, "trimColors", static_cast<size_t>(busCount), "bus", "buses");
  if (!trims) return false;
  for (size_t i = 0; i < trims->size(); ++i) {
    std::vector<float> rgba;
    // Four numbers from 0 to 1 are asked for, so the opacity must be written out too.
    if (!check.Numbers((*trims)[i], DataCheck::Item("trimColors", i), 0, 1, rgba, 4)) return false;
    out.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
  }
  return true;
}

}  // namespace

std::optional<GarageLayout> GarageLayout::Parse(std::string_view text, std::string_view fileName, int busCount,
                                                std::string& error) {
  DataCheck check(fileName);
  json doc;
  GarageLayout g;
  // The text is parsed first because the readers need a filled doc. With several faults in the
  // file, only the first in this order is reported.
  const bool ok = check.Parse(text, doc, {"spawnPoint", "camera", "room", "obstacles", "materials", "trimColors"}) &&
                  ReadSpawn(check, doc, g) && ReadCamera(check, doc, g.camera) && ReadRoom(check, doc, g) &&
                  ReadObstacles(check, doc, g.obstacles) && ReadMaterials(check, doc, busCount, g) &&
                  ReadTrims(check, doc, busCount, g.trimColors);
  if (!ok) {
    error = check.Error();
    return std::nullopt;
  }
  return g;
}

std::optional<GarageLayout> GarageLayout::Load(int busCount) {
  return DataCheck::Load(FileName, [busCount](std::string_view text, std::string& error) {
    return Parse(text, FileName, busCount, error);
  });
}
