// What the promotion tests share: an engine, a fresh data folder, the test's HTTP server on
// 127.0.0.1 with descriptors and icons, and a stepper that runs frames until the scripts rest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "content/UiFactory.h"
#include "monetisation/ItemLoader.h"

class MoreAppsHandler;
class MoreAppsScrollController;

class PromotionTest : public EngineTest {
 public:
  struct App {
    std::string title;
    std::string id;
    std::uint8_t shade = 0;              // the red of its icon, to tell icons apart
    std::optional<std::string> iconUrl;  // default: the server's /icon/<shade>.png
  };

  struct Entry {
    std::string name;
    int shade;  // red of its icon, -1 without one
    bool operator==(const Entry&) const = default;
  };

 protected:
  PromotionTest();
  ~PromotionTest() override;

  // Descriptor text of `version` listing `apps`, and icons served for each of them.
  std::string Descriptor(int version, const std::vector<App>& apps);
  // A 4 x 4 PNG whose pixels are (shade, 255 - shade, 7, 255).
  static std::string IconPng(std::uint8_t shade);
  std::string IconPath(std::uint8_t shade) const { return "/icon/" + std::to_string(shade) + ".png"; }

  // Runs frames until no routine runs (at least one frame); false when that takes too long.
  bool Settle(double wallSeconds = 10);

  // ---- the data folder ----
  std::vector<std::string> Files() const;  // names, sorted
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;

  // A window-like promotion (image and play button on a canvas) run by handler type H.
  template <class H>
  H& MakeTile(const std::string& url, bool logOn = true) {
    Canvas& canvas = UiFactory::MakeCanvas("TileCanvas");
    image_ = &UiFactory::MakeImage(canvas, "TileImage", 0, 0, 100, 100);
    image_->sprite = initialSprite_;
    play_ = &UiFactory::MakeButton(canvas, "TilePlay", "PLAY", 0, -100, 100, 40);
    H& handler = canvas.GetGameObject().AddComponent<H>();
    handler.configFileUrl = url;
    handler.logOn = logOn;
    handler.PromoImage = *image_;
    handler.PlayBtn = *play_;
    return handler;
  }
  // A more-apps page: its list with an entry template, its button, and (when `builtIn` is
  // given) an ItemLoader with that list.
  MoreAppsHandler& MakePage(const std::string& url, std::optional<std::vector<ItemElement>> builtIn,
                            bool logOn = true);
  // The page's entries now, in list order (entries cleared this frame excluded).
  std::vector<Entry> Entries() const;
  // What pressing entry `index`'s button opened.
  std::vector<std::string> PressEntry(int index) const;
  static ItemElement BuiltIn(const std::string& name, const std::string& id, std::uint8_t shade);

  // The red of the picture the image shows (-1 for the scene's own picture).
  int ShownShade() const;
  // What one press of the play button opened.
  std::vector<std::string> PressPlay() const;

  std::filesystem::path dir_;
  std::filesystem::path previousDir_;
  LocalHttpServer server_;
  Image* image_ = nullptr;
  Button* pageButton_ = nullptr;
  MoreAppsScrollController* list_ = nullptr;
  Widget* fitter_ = nullptr;
  Button* play_ = nullptr;
  std::shared_ptr<const Sprite> initialSprite_;
  const std::string store_ = "https://play.google.com/store/apps/details?id=";
};
