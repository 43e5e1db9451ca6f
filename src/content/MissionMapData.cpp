#include "content/MissionMapData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "content/ContentData.h"
#include "content/DataCheck.h"
#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "platform/Debug.h"

namespace MissionMapFile {

namespace {

using nlohmann::json;

constexpr int kMissions = MissionRules::Count;

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what; }

// Refuses fields the map does not know, so a misspelt one is not silently ignored.
bool OnlyKnownFields(DataCheck& check, const json& object, std::initializer_list<std::string_view> known) {
  for (const auto& item : object.items()) {
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      return check.Fail(item.key(), "is not a field of this file");
    }
  }
  return true;
}

bool ReadColor(DataCheck& check, const json& object, std::string_view field, Color& out) {
  std::vector<float> rgba;
  if (!check.FloatList(object, field, 0.0f, 1.0f, rgba, 4)) return false;
  out = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return true;
}

bool ReadFace(DataCheck& check, const json& faces, std::string_view name, MissionMapFace& out) {
  auto it = faces.find(name);
  if (it == faces.end() || !it->is_object()) {
    return check.Fail("faces." + std::string(name), "must be an object with a sprite and a color");
  }
  check.SetPrefix("faces." + std::string(name) + ".");
  const bool ok = OnlyKnownFields(check, *it, {"sprite", "color"}) && check.String(*it, "sprite", out.sprite) &&
                  ReadColor(check, *it, "color", out.color);
  check.SetPrefix("");
  return ok;
}

// An array field with at least one entry per mission: shorter would leave a mission without one.
const json* PerMission(DataCheck& check, const json& doc, std::string_view field, const char* shape) {
  auto it = doc.find(field);
  if (it == doc.end()) {
    check.Fail(field, std::string("is missing (must be a list of ") + shape + ", one per mission)");
    return nullptr;
  }
  if (!it->is_array()) {
    check.Fail(field, std::string("must be a list of ") + shape + ", one per mission");
    return nullptr;
  }
  if (it->size() < static_cast<size_t>(kMissions)) {
    check.Fail(field, "holds " + Count(it->size(), "entries") + " for " + Count(kMissions, "missions") +
                          "; every mission needs one");
    return nullptr;
  }
  return &*it;
}

bool ReadPages(DataCheck& check, const json& doc, MissionMapData& map) {
  auto it = doc.find("pages");
  if (it == doc.end() || !it->is_array() || it->empty()) {
    return check.Fail("pages", "must be a list of pages, each with a title and its mission count");
  }
  int total = 0;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& p = (*it)[i];
    const std::string item = "pages[" + std::to_string(i) + "]";
    if (!p.is_object()) return check.Fail(item, "must be an object with a title and a mission count");
    check.SetPrefix(item + ".");
    MissionMapPage page;
    if (!OnlyKnownFields(check, p, {"title", "missions"}) || !check.String(p, "title", page.title) ||
        !check.Int(p, "missions", 1, kMissions, page.missions)) {
      return false;
    }
    // The map opens on page UnlockedMission / group and shows `group` of its missions, so a page
    // of any other size would open on the wrong missions.
    if (page.missions != map.group) {
      return check.Fail("missions", "holds " + Count(static_cast<size_t>(page.missions), "missions") +
                                        ", but every page must hold group (" + std::to_string(map.group) + ")");
    }
    check.SetPrefix("");
    total += page.missions;
    map.pages.push_back(std::move(page));
  }
  if (total != kMissions) {
    return check.Fail("pages", Count(it->size(), "pages") + " of " + std::to_string(map.group) + " hold " +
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
    const std::string item = "labels[" + std::to_string(i) + "]";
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
    const std::string item = "markers[" + std::to_string(i) + "]";
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      return check.Fail(item, "must be an [x, y] point, not " + v.dump());
    }
    const double x = v[0].get<double>();
    const double y = v[1].get<double>();
    if (!(std::abs(x) <= MarkerMaxX) || !(y >= MarkerMinY && y <= MarkerMaxY)) {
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
    const std::string item = "stars[" + std::to_string(i) + "]";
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
  auto faces = [&] {
    auto it = doc.find("faces");
    if (it == doc.end() || !it->is_object()) {
      return check.Fail("faces", "must be an object with the faces completed, next and locked");
    }
    check.SetPrefix("faces.");
    if (!OnlyKnownFields(check, *it, {"completed", "next", "locked"})) return false;
    check.SetPrefix("");
    return ReadFace(check, *it, "completed", map.completed) && ReadFace(check, *it, "next", map.next) &&
           ReadFace(check, *it, "locked", map.locked);
  };
  const bool ok =
      check.Parse(text, doc) &&
      OnlyKnownFields(check, doc,
                      {"note", "group", "pages", "labels", "markers", "stars", "faces", "BlurTextColor",
                       "NonBlurTextColor"}) &&
      check.Int(doc, "group", 1, kMissions, map.group) && ReadPages(check, doc, map) &&
      ReadLabels(check, doc, map) && ReadMarkers(check, doc, map) && ReadStars(check, doc, map) && faces() &&
      ReadColor(check, doc, "BlurTextColor", map.BlurTextColor) &&
      ReadColor(check, doc, "NonBlurTextColor", map.NonBlurTextColor);
  if (!ok) {
    error = check.Error();
    return std::nullopt;
  }
  return map;
}

std::optional<MissionMapData> Load() {
  const std::optional<std::string> text = ContentData::Read(FileName);
  if (!text) return std::nullopt;  // ContentData said which file
  std::string error;
  std::optional<MissionMapData> map = Parse(*text, FileName, error);
  if (!map) Debug::LogError(error);
  return map;
}

}  // namespace MissionMapFile
