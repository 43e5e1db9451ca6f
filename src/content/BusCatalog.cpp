#include "content/BusCatalog.h"

#include "content/ContentData.h"
#include "content/DataCheck.h"
#include "platform/Debug.h"

std::optional<std::vector<BusModel>> BusCatalog::Parse(std::string_view json, std::string_view fileName,
                                                      std::string& error) {
  DataCheck check(fileName);
  nlohmann::json doc;
  auto fail = [&]() -> std::optional<std::vector<BusModel>> {
    error = check.Error();
    return std::nullopt;
  };
  if (!check.Parse(json, doc)) return fail();
  if (!doc.contains("buses") || !doc["buses"].is_array() || doc["buses"].empty()) {
    check.Fail("buses", "must be a list of at least one bus");
    return fail();
  }
  std::vector<BusModel> out;
  for (size_t i = 0; i < doc["buses"].size(); ++i) {
    const nlohmann::json& b = doc["buses"][i];
    check.SetPrefix("buses[" + std::to_string(i) + "].");
    if (!b.is_object()) {
      check.Fail("", "must be an object");
      return fail();
    }
    BusModel s;
    VehicleTuning& d = s.drive;
    const bool ok = check.String(b, "name", s.name) && check.Int(b, "price", 0, 100000000, s.price) &&
                    check.Int(b, "speed", 0, 100, s.speed) && check.Int(b, "acceleration", 0, 100, s.acceleration) &&
                    check.Int(b, "handle", 0, 100, s.handle) && check.Int(b, "grip", 0, 100, s.grip) &&
                    check.Float(b, "massKg", 1000, 40000, d.massKg) &&
                    check.Float(b, "topSpeedKmh", 20, 160, d.topSpeedKmh) &&
                    check.Float(b, "engineForceN", 1000, 200000, d.engineForceN) &&
                    check.Float(b, "brakeForceN", 1000, 400000, d.brakeForceN) &&
                    check.Float(b, "maxSteerDegrees", 10, 60, d.maxSteerDegrees) &&
                    check.Float(b, "lengthM", 6, 20, s.lengthM) && check.Float(b, "widthM", 1.8f, 3.0f, s.widthM) &&
                    check.Float(b, "heightM", 2, 4.5f, s.heightM) &&
                    check.Float(b, "wheelbaseM", 3, 12, d.wheelbaseM);
    if (!ok) return fail();
    if (d.wheelbaseM > s.lengthM - 1.0f) {
      check.Fail("wheelbaseM", "must be at least 1 m shorter than lengthM");
      return fail();
    }
    d.trackM = s.widthM - 0.26f;  // the tyres stand just proud of the body side, in its arches
    d.grip = 0.9f + 0.004f * static_cast<float>(s.grip);
    out.push_back(s);
  }
  return out;
}

const std::vector<BusModel>& BusCatalog::Buses() {
  static const std::vector<BusModel> buses = [] {
    std::string error;
    std::optional<std::string> text = ContentData::Read("buses.json");
    if (!text) {
      Debug::LogError("buses.json: the file is missing from the build");
      return std::vector<BusModel>{};
    }
    std::optional<std::vector<BusModel>> parsed = Parse(*text, "buses.json", error);
    if (!parsed) {
      Debug::LogError(error);
      return std::vector<BusModel>{};
    }
    return *parsed;
  }();
  return buses;
}
