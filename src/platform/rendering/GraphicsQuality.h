// What each graphics quality level (0 fastest to 5 best, set by the main menu through
// QualitySettings) changes: the front end reads the drawing settings, the scenes read the
// pedestrian count. Headless runs read the same table.
#pragma once

struct QualityLevelSettings {
  const char* name;
  float renderScale;         // share of the window's pixels the world is drawn at [Limit: 0.25..1]
  bool shadows;              // the sun casts shadows
  int shadowMapSize;         // texels a side of the sun's shadow map; 0 without shadows
  float shadowDistanceMetres;  // shadows are drawn this far round the view [Limit: >= 0]
  float drawDistanceMetres;  // nothing farther is drawn; fog closes in before it [Limit: > 0]
  int antiAliasingSamples;   // multisampling: 0 (off), 2, 4 or 8
  bool skyReflections;       // glossy surfaces mirror the whole sky with its sun, not only its gradient
  int pedestrianCount;       // most people a scene puts on its streets (a scene may ask for fewer) [Limit: >= 0]
};

class GraphicsQuality {
 public:
  // The settings of `level`; levels outside 0..5 read as the nearest level.
  static const QualityLevelSettings& ForLevel(int level);
  // The settings of QualitySettings::GetQualityLevel().
  static const QualityLevelSettings& Current();
};
