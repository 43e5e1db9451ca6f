/*
 * Stores a surface's named colours and floats as two lists of pairs, searched from the front by
 * exact name. Setting overwrites the matching entry or appends a new one, so a name occurs once
 * per list, while reading a missing name adds nothing.
 */
#include "platform/rendering/Material.h"

Material::Material(std::string name, Color color) : name_(std::move(name)) {
  colors_.reserve(4);
  // Being first in the list, the main colour is found at once by GetColor() and IsTransparent.
  colors_.emplace_back("_Color", color);
  colors_.emplace_back("_EmissionColor", Color::Black());
  floats_.emplace_back("_Glossiness", 0.5f);
  floats_.emplace_back("_Metallic", 0.0f);
}

Color Material::GetColor(std::string_view property) const {
  for (const auto& [name, value] : colors_) {
    if (name == property) return value;
  }
  return Color::Black();
}

void Material::SetColor(std::string_view property, Color c) {
  for (auto& [name, value] : colors_) {
    if (name == property) {
      value = c;
      return;
    }
  }
  colors_.emplace_back(std::string(property), c);
}

float Material::GetFloat(std::string_view property) const {
  for (const auto& [name, value] : floats_) {
    if (name == property) return value;
  }
  return 0.0f;
}

void Material::SetFloat(std::string_view property, float v) {
  for (auto& [name, value] : floats_) {
    if (name == property) {
      value = v;
      return;
    }
  }
  floats_.emplace_back(std::string(property), v);
}

// Tells a colour set to black from one never set, which GetColor cannot.
bool Material::HasColor(std::string_view property) const {
  for (const auto& entry : colors_) {
    if (entry.first == property) return true;
  }
  return false;
}

bool Material::HasFloat(std::string_view property) const {
  for (const auto& entry : floats_) {
    if (entry.first == property) return true;
  }
  return false;
}
