/*
 * Turns the mission map's JSON text into a MissionMapData, or into an error text. Parse runs the
 * readers in one && chain that shares a DataCheck and a map, so the first failure ends the work
 * and the partly filled map is dropped. The page size has to be read before the pages, which are
 * measured against it. Readers that set a DataCheck prefix for nested fields clear it again on
 * success, because the next reader uses the same object. Load applies Parse to the game's own
 * file.
 */
#include "content/MissionMapData.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "content/DataCheck.h"
#include "game/MissionRules.h"
#include "game/PrefKeys.h"

namespace MissionMapFile {

namespace {

using nlohmann::json;

constexpr int kMissions = MissionRules::Count;

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what; }

// Expects the prefix "faces." and leaves it that way whichever way it returns, so ReadFaces can go
// straight on to the next face.
bool ReadFace(DataCheck& check, const json& faces, std::string_view name, MissionMapFace& out) {
  const json* face = check.Object(faces, name, "a sprite and a color", {"sprite", "color"});
  if (!face) return false;
  check.SetPrefix("faces." + std::string(name) + ".");
  const bool ok = check.String(*face, "sprite", out.sprite) && check.Rgba(*face, "color", out.color);
  check.SetPrefix("faces.");
  return ok;
}

bool ReadFaces(DataCheck& check, const json& doc, MissionMapData& map) {
  const json* faces = check.Object(doc, "faces", "the faces completed, next and locked", {"completed", "next", "locked"});
  if (!faces) return false;
  check.SetPrefix("faces.");
  const bool ok = ReadFace(check, *faces, "completed", map.completed) && ReadFace(check, *faces, "next", map.next) &&
                  ReadFace(check, *faces, "locked", map.locked);
  // Parse reads the two label colours after the faces, and they are top-level fields, so the
  // prefix must be empty again by then.
  check.SetPrefix("");
  return ok;
}

// An array field with at least one entry per mission: shorter would leave a mission without one.
const json* PerMission(DataCheck& check, const json& doc, std::string_view field, const char* shape) {
  const json* list = check.List(doc, field, std::string(shape) + ", one per mission");
  // A longer list passes. The readers check and store its extra entries too, so the size of
  // labels, markers or stars must not be used as the number of missions.
  if (list && list->size() < static_cast<size_t>(kMissions)) {
    check.Fail(field, "holds " + Count(list->size(), "entries") + " for " + Count(kMissions, "missions") +
                          "; every mission needs one");
    return nullptr;
  }
  return list;
}

// Every page must hold exactly group missions and the pages must add up to kMissions, so group has
// to divide kMissions. With fifteen missions a group of 3 takes five pages, while a group of 4
// fails with any number of pages: three hold 12 and four hold 16.
bool ReadPages(DataCheck& check, const json& doc, MissionMapData& map) {
  const json* list = check.List(doc, "pages", "pages, each with a title and its mission count", 1);
  if (!list) return false;
  int total = 0;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& p = (*list)[i];
    const std::string item = DataCheck::Item("pages", i);
    if (!check.Entry(p, item, "a title and a mission count", {"title", "missions"})) return false;
    check.SetPrefix(item + ".");
    MissionMapPage page;
    if (!check.String(p, "title", page.title) || !check.Int(p, "missions", 1, kMissions, page.missions)) {
      return false;
    }
    // The map opens on page UnlockedMission / group and shows `group` of its missions, so a page
    // of any other size would open on the wrong missions.
    if (page.missions != map.group) {
      return check.Fail("missions", "holds " + Count(static_cast<size_t>(page.missions), "missions") +
                                        ", but every page must hold group (" + std::to_string(map.group) + ")");
    }
    // The next item name already starts from the list's name, so it must be checked without this
    // entry's prefix in front.
    check.SetPrefix("");
    total += page.missions;
    map.pages.push_back(std::move(page));
  }
  if (total != kMissions) {
    return check.Fail("pages", Count(list->size(), "pages") + " of " + std::to_string(map.group) + " hold " +
                                   Count(static_cast<size_t>(total), "missions") + "; the map needs " +
                                   std::to_string(kMissions));
  }
  return true;
}

bool ReadLabels(DataCheck& check, const json& doc, MissionMapData& map) {
  const json* list = PerMission(check, doc, "labels", "texts");
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& v = (*list)[i];
    const std::string item = DataCheck::Item("labels", i);
    // The type test has to come first: get<std::string> throws on a value that is not a string.
    if (!v.is_string() || v.get<std::string>().empty()) return check.Fail(item, "must be a text that is not empty");
    map.labels.push_back(v.get<std::string>());
  }
  return true;
}

bool ReadMarkers(DataCheck& check, const json& doc, MissionMapData& map) {
  const json* list = PerMission(check, doc, "markers", "[x, y] points");
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& v = (*list)[i];
    const std::string item = DataCheck::Item("markers", i);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      return check.Fail(item, "must be an [x, y] point, not " + v.dump());
    }
    const double x = v[0].get<double>();
    const double y = v[1].get<double>();
    // Written as "not within range" so that a NaN would be refused too, and tested before the
    // values are narrowed to float. The limits themselves are allowed: [580, 120] passes and [581,
    // 0] does not.
    if (!(std::abs(x) <= MarkerMaxX) || !(y >= MarkerMinY && y <= MarkerMaxY)) {
      // Drops the decimals std::to_string gives a float, so a limit reads 580 and not 580.000000.
      // The parameter v hides the JSON v only inside the lambda; the dump that ends the message is
      // the whole entry.
      auto whole = [](float v) { return std::to_string(static_cast<int>(v)); };
      return check.Fail(item, "lies off its page: x must be from " + whole(-MarkerMaxX) + " to " + whole(MarkerMaxX) +
                                  " and y from " + whole(MarkerMinY) + " to " + whole(MarkerMaxY) + ", not " + v.dump());
    }
    map.markers.emplace_back(static_cast<float>(x), static_cast<float>(y));
  }
  return true;
}

bool ReadStars(DataCheck& check, const json& doc, MissionMapData& map) {
  const json* list = PerMission(check, doc, "stars", "whole numbers 1 to 3");
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& v = (*list)[i];
    const std::string item = DataCheck::Item("stars", i);
    // A number written as 2.0 is refused, since it is not stored as an integer. The range is
    // tested as long long so that get<int> below sees only small values; otherwise 4294967298
    // could be cut down to a valid-looking 2.
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > MaxStars) {
      return check.Fail(item, "must be a whole number from 1 to 3, not " + v.dump());
    }
    map.stars.push_back(v.get<int>());
  }
  return true;
}

}  // namespace

std::optional<MissionMapData> Parse(std::string_view text, std::string_view fileName, std::string& error) {
  DataCheck check(fileName);
  json doc;
  MissionMapData map;
  // Until group is read, map.group holds its default of 3, so running ReadPages earlier would
  // refuse a good file that has another page size.
  const bool ok = check.Parse(text, doc,
                              {"group", "pages", "labels", "markers", "stars", "faces", "BlurTextColor",
                               "NonBlurTextColor"}) &&
                  check.Int(doc, "group", 1, kMissions, map.group) && ReadPages(check, doc, map) &&
                  ReadLabels(check, doc, map) && ReadMarkers(check, doc, map) && ReadStars(check, doc, map) &&
                  ReadFaces(check, doc, map) && check.Rgba(doc, "BlurTextColor", map.BlurTextColor) &&
                  check.Rgba(doc, "NonBlurTextColor", map.NonBlurTextColor);
  // The error text is written only on failure; after a success it still holds whatever the caller
  // had in it.
  if (!ok) {
    error = check.Error();
    return std::nullopt;
  }
  return map;
}

std::optional<MissionMapData> Load() {
  return DataCheck::Load(FileName, [](std::string_view text, std::string& error) { return Parse(text, FileName, error); });
}

}  // namespace MissionMapFile
