// Registers every scene of the game with the scene manager.
#pragma once

#include <string>

#include "game/SceneNames.h"

struct ContentOptions {
  std::string firstScene = SceneNames::MainMenu;  // what the splash loads
  std::string promoBase;  // --promo-base: where the promotions fetch their descriptors; empty: the data file's
};

void RegisterScenes(const ContentOptions& options);
