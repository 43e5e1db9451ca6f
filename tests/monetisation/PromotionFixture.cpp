/*
 * Builds the scene, the data folder and the served content that the promotion tests run against.
 * Building a fixture points the global data folder at a new temporary directory and clears the
 * three scripts' update checks; its destructor puts the former folder back. A test normally gets
 * its text from Descriptor(), which also serves the icons, then makes a tile or a page, steps
 * frames with Settle() and looks at the result. An icon is recognised by the red value of its
 * first pixel, which is carried from IconPng() through the server, the files and the sprites.
 */
#include "PromotionFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "monetisation/ItemView.h"
#include "monetisation/MoreAppsHandler.h"
#include "monetisation/MoreAppsScrollController.h"
#include "monetisation/NativeAdsHandler.h"
#include "monetisation/SelfCrossPromotionHandler.h"
#include "platform/DataFolder.h"
#include "platform/Debug.h"
#include "platform/image/PngWriter.h"

PromotionTest::PromotionTest() {
  // Counts up across the tests of one process, while the process id keeps apart test runs that go
  // on at the same time.
  static int serial = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("citybus-promo-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  // A process id can come round again, so a folder left behind under the same name is emptied
  // first.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  previousDir_ = DataFolder::Path();
  DataFolder::Use(dir_);
  // These checks outlive a handler, so without the resets a test could find the download already
  // counted as done by the test before it.
  SelfCrossPromotionHandler::ResetUpdateCheck();
  NativeAdsHandler::ResetUpdateCheck();
  MoreAppsHandler::ResetUpdateCheck();
  Debug::SetEchoToStderr(false);
  // Has a name but no texture, which is how ShownShade() tells the scene's own picture (-1) from a
  // loaded icon.
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "scene picture";
  initialSprite_ = sprite;
}

// The data folder and the echo setting belong to the whole process, so they are put back before
// the directory goes.
PromotionTest::~PromotionTest() {
  Debug::SetEchoToStderr(true);
  DataFolder::Use(previousDir_);
  std::filesystem::remove_all(dir_);
}

std::string PromotionTest::IconPng(std::uint8_t shade) {
  Texture2D t;
  t.width = 4;
  t.height = 4;
  // Sixteen pixels of four bytes; shade 10 gives (10, 245, 7, 255). The first byte of the pixels
  // is the shade itself, which is what ShownShade() and Entries() read.
  for (int i = 0; i < 16; ++i) t.rgba.insert(t.rgba.end(), {shade, static_cast<std::uint8_t>(255 - shade), 7, 255});
  std::vector<std::uint8_t> png;
  std::string error;
  PngWriter::Encode(t, png, error);
  return std::string(png.begin(), png.end());
}

std::string PromotionTest::Descriptor(int version, const std::vector<App>& apps) {
  nlohmann::json list = nlohmann::json::array();
  for (const App& app : apps) {
    // Served even when the app names another address. The path depends on the shade alone, so apps
    // of equal shade share one icon and one hit count.
    server_.Serve(IconPath(app.shade), IconPng(app.shade));
    list.push_back({{"AppTitle", app.title}, {"IconUrl", app.iconUrl.value_or(server_.Url(IconPath(app.shade)))},
                    {"Id", app.id}});
  }
  return nlohmann::json{{"Version", version}, {"AppsList-Android", list}}.dump();
}

bool PromotionTest::Settle(double wallSeconds) {
  // Downloads run as routines of the engine, so a count of zero means that the scripts have
  // nothing left to do.
  return RunFramesUntil(engine(), [this] { return engine().RunningRoutineCount() == 0; }, wallSeconds);
}

std::vector<std::string> PromotionTest::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  // A directory iterator gives names in no fixed order, so they are sorted to compare with a
  // written list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string PromotionTest::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // the same here.
  std::ifstream in(dir_ / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PromotionTest::Write(const std::string& name, const std::string& bytes) const {
  // Replaces what the file held. The stream is a temporary that closes at the end of the
  // statement, so the bytes are written out before the next step of the test.
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

int PromotionTest::ShownShade() const {
  if (!image_->sprite || !image_->sprite->texture) return -1;
  return image_->sprite->texture->rgba.at(0);
}

std::vector<std::string> PromotionTest::PressPlay() const {
  // The list of opened addresses grows over the whole process, so the new ones are those past the
  // old length. A count is kept and not an iterator, which a growing vector could invalidate.
  const std::size_t before = Application::OpenedUrls().size();
  play_->Press();
  const auto& all = Application::OpenedUrls();
  return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

MoreAppsHandler& PromotionTest::MakePage(const std::string& url, std::optional<std::vector<ItemElement>> builtIn,
                                         bool logOn) {
  Canvas& canvas = UiFactory::MakeCanvas("PageCanvas");
  pageButton_ = &UiFactory::MakeButton(canvas, "MoreApps", "MORE APPS", 0, 0, 100, 40);
  Widget& viewport = UiFactory::MakePanel(canvas, "Viewport", 0, 0, 500, 300);
  GameObject& fitterObject = GameObject::Create("Fitter");
  fitterObject.GetTransform().SetParent(&viewport.GetTransform(), false);
  fitter_ = &fitterObject.AddComponent<Widget>();
  list_ = &canvas.GetGameObject().AddComponent<MoreAppsScrollController>();
  list_->_fitter = *fitter_;
  list_->EntryHeight = 100;
  // The template has the same parts as a real entry, since Entries() and PressEntry() reach the
  // icon, the name and the button through its ItemView.
  list_->_itemTemplate = Template("Entry", []() -> GameObject& {
    GameObject& root = GameObject::Create("Entry");
    Image& background = root.AddComponent<Image>();
    ItemView& view = root.AddComponent<ItemView>();
    view.icon = UiFactory::MakeImage(background, "Icon", 0, 0, 50, 50);
    view.appName = UiFactory::MakeText(background, "Name", "", 0, 0, 200, 50);
    view.btn = UiFactory::MakeButton(background, "Get", "GET", 0, 0, 80, 40);
    return root;
  });
  // Added before the handler, so the built-in list is already on the object when the handler is
  // created.
  if (builtIn) canvas.GetGameObject().AddComponent<ItemLoader>().AndroidApps = *builtIn;
  MoreAppsHandler& handler = canvas.GetGameObject().AddComponent<MoreAppsHandler>();
  handler.configFileUrl = url;
  handler.logOn = logOn;
  handler._moreAppsBtn = *pageButton_;
  return handler;
}

std::vector<PromotionTest::Entry> PromotionTest::Entries() const {
  std::vector<Entry> entries;
  for (Transform* child : fitter_->GetTransform().Children()) {
    // Entries that were cleared stay among the children until their destruction is done, so they
    // are passed over. PressEntry() filters the same way, which keeps its index in step with this
    // list.
    if (child->GetGameObject().IsDestroying()) continue;
    const ItemView* view = child->GetGameObject().GetComponent<ItemView>();
    const auto& sprite = view->icon->sprite;
    entries.push_back({view->appName->text, sprite && sprite->texture ? sprite->texture->rgba.at(0) : -1});
  }
  return entries;
}

std::vector<std::string> PromotionTest::PressEntry(int index) const {
  std::vector<Transform*> live;
  for (Transform* child : fitter_->GetTransform().Children()) {
    if (!child->GetGameObject().IsDestroying()) live.push_back(child);
  }
  const std::size_t before = Application::OpenedUrls().size();
  // An index past the live entries makes at() throw, so a wrong index ends the test instead of
  // pressing nothing.
  live.at(static_cast<std::size_t>(index))->GetGameObject().GetComponent<ItemView>()->btn->Press();
  const auto& all = Application::OpenedUrls();
  return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
}

// The pixels are made in memory without a file or a download, so an entry showing this shade must
// come from the built-in list.
ItemElement PromotionTest::BuiltIn(const std::string& name, const std::string& id, std::uint8_t shade) {
  auto texture = std::make_shared<Texture2D>();
  texture->width = 1;
  texture->height = 1;
  texture->rgba = {shade, 0, 0, 255};
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  return {sprite, name, id};
}
