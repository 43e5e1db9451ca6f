/*
 * Turns the free drive's JSON into a FreeDriveData, checking it against the city it will be used
 * in. Load fetches the embedded file and passes it to Parse, which runs the spawn, traffic and
 * colour readers in turn over one shared DataCheck. The first failure stops the chain and its
 * message becomes the result's error, so a partly filled object never leaves Parse.
 */
#include "content/FreeDriveData.h"

#include <cmath>
#include <cstdint>

#include "content/DataCheck.h"

namespace {

using nlohmann::json;

bool ReadNode(DataCheck& check, const json& object, std::string_view field, const CityLayout& city, GridNode& out) {
  auto it = object.find(field);
  // The order matters: the size is known to be 2 before either entry is indexed. A missing field
  // gets the same message as a malformed one.
  if (it == object.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
      !(*it)[1].is_number_integer()) {
    return check.Fail(field, "must be a crossing [column, row]");
  }
  out = {(*it)[0].get<int>(), (*it)[1].get<int>()};
  if (!city.IsNode(out)) {
    return check.Fail(field, "names no crossing of the city: columns 0 to " +
                                 std::to_string(city.Settings().columns - 1) + ", rows 0 to " +
                                 std::to_string(city.Settings().rows - 1));
  }
  return true;
}

bool ReadSpawn(DataCheck& check, const json& doc, const CityLayout& city, FreeDriveData& d) {
  const json* spawn = check.Object(doc, "spawn", "from, to and along", {"from", "to", "along"});
  if (!spawn) return false;
  // Set only after Object, which already puts "spawn." before unknown fields itself. It is cleared
  // on the way out because the next reader shares `check`.
  check.SetPrefix("spawn.");
  bool ok = ReadNode(check, *spawn, "from", city, d.spawnFrom) && ReadNode(check, *spawn, "to", city, d.spawnTo) &&
            check.Float(*spawn, "along", 0.1f, 0.9f, d.spawnAlong);
  // Column steps plus row steps must be exactly 1: (2, 3) to (2, 4) gives 1 and passes, a diagonal
  // (3, 4) gives 2, and the same crossing twice gives 0. Testing `ok` first keeps an earlier error
  // from being overwritten.
  if (ok && std::abs(d.spawnFrom.i - d.spawnTo.i) + std::abs(d.spawnFrom.j - d.spawnTo.j) != 1) {
    ok = check.Fail("to", "must be a crossing next to 'from', so the bus starts on a street");
  }
  check.SetPrefix("");
  return ok;
}

bool ReadTraffic(DataCheck& check, const json& doc, TrafficSettings& t) {
  const json* traffic = check.Object(doc, "traffic", "the traffic's numbers",
                                     {"cars", "cruiseSpeedKmh", "turnSpeedKmh", "accelerationMs2", "brakingMs2", "gapM",
                                      "headwaySeconds", "stopSeconds", "lookAheadM", "carLengthM", "carWidthM",
                                      "nearbyCars", "nearbyRadiusM", "seed"});
  if (!traffic) return false;
  const json& o = *traffic;
  check.SetPrefix("traffic.");
  // DataCheck reads into an int, so the seed passes through this one; its lower limit of 0 keeps
  // the cast to unsigned below exact.
  int seed = 0;
  bool ok = check.Int(o, "cars", 0, 200, t.cars) && check.Float(o, "cruiseSpeedKmh", 5, 90, t.cruiseSpeedKmh) &&
                  check.Float(o, "turnSpeedKmh", 3, 60, t.turnSpeedKmh) &&
                  check.Float(o, "accelerationMs2", 0.2f, 10, t.accelerationMs2) &&
                  check.Float(o, "brakingMs2", 0.5f, 12, t.brakingMs2) && check.Float(o, "gapM", 0.5f, 20, t.gapM) &&
                  check.Float(o, "headwaySeconds", 0, 5, t.headwaySeconds) &&
                  check.Float(o, "stopSeconds", 0, 10, t.stopSeconds) &&
                  check.Float(o, "lookAheadM", 5, 200, t.lookAheadM) &&
                  check.Float(o, "carLengthM", 2, 8, t.carLengthM) && check.Float(o, "carWidthM", 1, 3, t.carWidthM) &&
                  check.Int(o, "nearbyCars", 0, 200, t.nearbyCars) &&
                  check.Float(o, "nearbyRadiusM", 50, 2000, t.nearbyRadiusM) &&
                  check.Int(o, "seed", 0, 1000000, seed);
  // Needs both counts already read: with 40 cars, 41 nearby is refused and 40 is accepted.
  if (ok && t.nearbyCars > t.cars) {
    ok = check.Fail("nearbyCars", "must be at most 'cars' (" + std::to_string(t.cars) + "), not " +
                                      std::to_string(t.nearbyCars));
  }
  check.SetPrefix("");
  t.seed = static_cast<std::uint32_t>(seed);
  return ok;
}

bool ReadColors(DataCheck& check, const json& doc, std::vector<Color>& out) {
  // CarTemplates makes one car per colour, so an empty list would leave the traffic without any
  // car to place.
  const json* colors = check.List(doc, "carColors", "at least one colour [r, g, b, a]", 1);
  if (!colors) return false;
  for (size_t i = 0; i < colors->size(); ++i) {
    std::vector<float> rgba;
    if (!check.Numbers((*colors)[i], DataCheck::Item("carColors", i), 0, 1, rgba, 4)) return false;
    out.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
  }
  return true;
}

}  // namespace

std::optional<FreeDriveData> FreeDriveData::Parse(std::string_view text, std::string_view fileName,
                                                  const CityLayout& city, std::string& error) {
  DataCheck check(fileName);
  json doc;
  FreeDriveData d;
  const bool ok = check.Parse(text, doc, {"spawn", "traffic", "carColors"}) && ReadSpawn(check, doc, city, d) &&
                  ReadTraffic(check, doc, d.traffic) && ReadColors(check, doc, d.carColors);
  if (!ok) {
    error = check.Error();
    return std::nullopt;
  }
  return d;
}

std::optional<FreeDriveData> FreeDriveData::Load(const CityLayout& city) {
  // The lambda adds the city and file name to the two-argument form that DataCheck::Load calls.
  // Capturing `city` by reference is enough because the call finishes before Load returns.
  return DataCheck::Load(FileName, [&city](std::string_view text, std::string& error) {
    return Parse(text, FileName, city, error);
  });
}
