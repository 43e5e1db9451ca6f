/*
 * Turns the JSON text of the buses into checked models, all or nothing: the first fault ends the
 * parse and no partial list comes out. Each bus passes a check of its fields, then of their
 * ranges, then of its wheelbase against its length, and only then are the values derived that the
 * file does not hold. The shared list is built from the embedded file by the same parse.
 */
#include "content/BusCatalog.h"

#include "content/DataCheck.h"

namespace {
constexpr int kMaxPrice = 100000000;  // XP; far above anything a player can earn
}  // namespace

std::optional<std::vector<BusModel>> BusCatalog::Parse(std::string_view json, std::string_view fileName,
                                                      std::string& error) {
  DataCheck check(fileName);
  nlohmann::json doc;
  auto fail = [&]() -> std::optional<std::vector<BusModel>> {
    error = check.Error();
    return std::nullopt;
  };
  if (!check.Parse(json, doc, {"buses"})) return fail();
  const nlohmann::json* list = check.List(doc, "buses", "at least one bus", 1);
  if (!list) return fail();
  std::vector<BusModel> out;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& b = (*list)[i];
    const std::string item = DataCheck::Item("buses", i);
    if (!check.Entry(b, item, "a bus's name, price, stats and driving numbers",
                     {"name", "price", "speed", "acceleration", "handle", "grip", "massKg", "topSpeedKmh",
                      "engineForceN", "brakeForceN", "maxSteerDegrees", "cornerAccelMs2", "engineBrakeMs2",
                      "lengthM", "widthM", "heightM", "wheelbaseM"})) {
      return fail();
    }
    // Fields checked from here on are named within this bus, so an error tells which entry it is
    // in.
    check.SetPrefix(item + ".");
    BusModel s;
    VehicleTuning& d = s.drive;
    // && stops at the first field that fails, so the error is about that one.
    const bool ok = check.String(b, "name", s.name) && check.Int(b, "price", 0, kMaxPrice, s.price) &&
                    check.Int(b, "speed", 0, 100, s.speed) && check.Int(b, "acceleration", 0, 100, s.acceleration) &&
                    check.Int(b, "handle", 0, 100, s.handle) && check.Int(b, "grip", 0, 100, s.grip) &&
                    check.Float(b, "massKg", 1000, 40000, d.massKg) &&
                    check.Float(b, "topSpeedKmh", 20, 160, d.topSpeedKmh) &&
                    check.Float(b, "engineForceN", 1000, 200000, d.engineForceN) &&
                    check.Float(b, "brakeForceN", 1000, 400000, d.brakeForceN) &&
                    check.Float(b, "maxSteerDegrees", 10, 60, d.maxSteerDegrees) &&
                    check.Float(b, "cornerAccelMs2", 1, 9, d.cornerAccelMs2) &&
                    check.Float(b, "engineBrakeMs2", 0, 3, d.engineBrakeMs2) &&
                    check.Float(b, "lengthM", 6, 20, s.lengthM) && check.Float(b, "widthM", 1.8f, 3.0f, s.widthM) &&
                    check.Float(b, "heightM", 2, 4.5f, s.heightM) &&
                    check.Float(b, "wheelbaseM", 3, 12, d.wheelbaseM);
    if (!ok) return fail();
    // Each length is in its own range by now, but the pair may still not fit: a 12 m body allows a
    // wheelbase of at most 11 m.
    if (d.wheelbaseM > s.lengthM - 1.0f) {
      check.Fail("wheelbaseM", "must be at least 1 m shorter than lengthM");
      return fail();
    }
    check.SetPrefix("");
    d.trackM = s.widthM - 0.26f;  // the tyres stand just proud of the body side, in its arches
    // Maps the garage bar of 0 to 100 onto 0.9 to 1.3; a bar of 50 gives 1.1.
    d.grip = 0.9f + 0.004f * static_cast<float>(s.grip);
    out.push_back(s);
  }
  return out;
}

// The static is filled on the first call and kept for the whole run, so the reference stays valid.
// A bad file leaves the list empty, so check the size before indexing.
const std::vector<BusModel>& BusCatalog::Buses() {
  static const std::vector<BusModel> buses =
      DataCheck::Load(FileName, [](std::string_view text, std::string& error) { return Parse(text, FileName, error); })
          .value_or(std::vector<BusModel>{});
  return buses;
}
