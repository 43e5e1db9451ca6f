// How a surface looks: a main colour and named colour and float properties, the inputs of a
// standard lit shader. "_Color" (RGBA; alpha under 1 draws see-through), "_Glossiness" and
// "_Metallic" (0..1), "_EmissionColor" (light the surface gives off, RGB).
// One material may be shared by many renderers: a change shows on every one of them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Math.h"

class Material {
 public:
  explicit Material(std::string name = "Material", Color color = Color::White());

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The main colour, "_Color".
  Color GetColor() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }

  // A property never set reads as black (colours) or 0 (floats).
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color c);
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasColor(std::string_view property) const;
  bool HasFloat(std::string_view property) const;

  // Drawn after the solid surfaces, blended: the main colour's alpha is under 1.
  bool IsTransparent() const { return GetColor().a < 0.999f; }

 private:
  std::string name_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
};
