// Stand-in of the secondary video network's SDK: initialise with an app id, then load, query
// and play a placement by its id.
#pragma once

#include <string>

class SecondaryVideoNetwork {
 public:
  static void Initialize(const std::string& appId);
  static bool IsInitialized();
  // Asks for an advert in `placementId`; with fill on, and once initialised, it is available a
  // few frames later.
  static void Load(const std::string& placementId);
  static bool IsAvailable(const std::string& placementId);
  // Plays the placement's advert if one is available; nothing otherwise.
  static void Play(const std::string& placementId);

  // Tests and flags: makes an advert available in `placementId` (or not) at once.
  static void SetAvailable(const std::string& placementId, bool available);
};
