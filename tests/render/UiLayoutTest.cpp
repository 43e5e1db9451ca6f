// The UI model laid out for the window: reference pixels to screen rectangles, drawing order,
// and which button a click lands on.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "content/PromotionWidgets.h"
#include "monetisation/MoreAppsScrollController.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "render/logic/CanvasScaler.h"
#include "render/logic/UiLayout.h"

namespace {

// Compares each edge by itself, so a failure names the one that is off. Window y runs down: y0 is
// the top edge and y1 the bottom.
void ExpectRect(const ScreenRect& r, float x0, float y0, float x1, float y1) {
  EXPECT_NEAR(r.x0, x0, 0.01f);
  EXPECT_NEAR(r.y0, y0, 0.01f);
  EXPECT_NEAR(r.x1, x1, 0.01f);
  EXPECT_NEAR(r.y1, y1, 0.01f);
}

// Fixture for small widget trees. A test hangs widgets under a canvas with Add, has UiLayout build
// them for a window size, then checks the items' rectangles, order or hits. Object names matter,
// as Order and the searches tell items apart by them.
class Layout : public EngineTest {
 protected:
  template <class W>
  W& Add(Widget& parent, const std::string& name, float x, float y, float w, float h) {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    W& widget = o.AddComponent<W>();
    // x and y place the widget's centre relative to its parent's centre, y up. No anchor is set
    // here, so the tests see the default, centred placement.
    widget.SetRect(x, y, w, h);
    return widget;
  }
  // The canvas has the scaler's reference size, so in a 1920 x 1080 window one reference pixel is
  // one window pixel and expected values can be worked out by hand.
  Canvas& MakeCanvas(const std::string& name, int sortOrder = 0) {
    Canvas& c = GameObject::Create(name).AddComponent<Canvas>();
    c.SetRect(0, 0, 1920, 1080);
    c.SetSortOrder(sortOrder);
    return c;
  }
  // Names in the order of Items(), which is the drawing order: later ones lie on top. Canvases
  // yield no item of their own, so only the widgets below them appear.
  std::vector<std::string> Order(const UiLayout& layout) {
    std::vector<std::string> names;
    for (const UiItem& i : layout.Items()) names.push_back(i.widget->GetGameObject().Name());
    return names;
  }
};

}  // namespace

TEST(CanvasScaling, TheReferenceCanvasFitsTheWindowWithBarsOnTheLongSides) {
  struct Case {
    int w, h;
    float scale;
    ScreenRect canvas;
  };
  // The scale is the smaller of w / 1920 and h / 1080, and what is left over is split into two
  // equal bars. For 1024 x 768 that is 1024 / 1920 = 0.533, a canvas 576 high and bars of (768 -
  // 576) / 2 = 96. A 0 x 0 window counts as 1 x 1, which keeps the scale above zero so that
  // ToReference still works.
  const Case cases[] = {
      {1920, 1080, 1.0f, {0, 0, 1920, 1080}},
      {1280, 720, 2.0f / 3.0f, {0, 0, 1280, 720}},
      {1024, 768, 1024.0f / 1920.0f, {0, 96, 1024, 672}},       // 4:3: bars above and below
      {2560, 1080, 1.0f, {320, 0, 2240, 1080}},                 // ultrawide: bars at the sides
      {0, 0, 1.0f / 1920.0f, {0, 0.21875f, 1, 0.78125f}},         // no window yet: one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    CanvasScaler s(c.w, c.h);
    EXPECT_NEAR(s.Scale(), c.scale, 1e-5f);
    ExpectRect(s.CanvasRect(), c.canvas.x0, c.canvas.y0, c.canvas.x1, c.canvas.y1);
    // The reference centre is the canvas centre, y up; and back again.
    const Vector2 top = s.ToScreen(Vector2(0, 540));
    // 540 up from the centre is the canvas's top edge, so it must land on y0, below any bar, and
    // not on the window's own top.
    EXPECT_NEAR(top.y, c.canvas.y0, 0.01f);
    const Vector2 back = s.ToReference(s.ToScreen(Vector2(-700, 321)));
    EXPECT_NEAR(back.x, -700, 0.05f);
    EXPECT_NEAR(back.y, 321, 0.05f);
  }
}

TEST_F(Layout, WidgetsSitAtTheirCentreRelativeToTheParentsCentreWithYUp) {
  Canvas& canvas = MakeCanvas("Canvas");
  Panel& panel = Add<Panel>(canvas, "Card", 100, 200, 400, 300);
  Add<Button>(panel, "Ok", -50, 50, 100, 40);
  GameObject& group = GameObject::Create("Group");  // no widget: its children use the panel's centre
  group.GetTransform().SetParent(&panel.GetTransform(), false);
  GameObject& label = GameObject::Create("Label");
  label.GetTransform().SetParent(&group.GetTransform(), false);
  label.AddComponent<Text>().SetRect(0, -100, 300, 50);

  struct Case {
    int w, h;
    ScreenRect card, ok, label;
  };
  // Card at 1920 x 1080: its centre is (960 + 100, 540 - 200) = (1060, 340), and half of 400 x 300
  // to each side gives 860..1260 by 190..490. Ok starts from that centre: (1060 - 50, 340 - 50) =
  // (1010, 290). At 960 x 720 the scale is 0.5 as at 960 x 540, but bars of 90 push every y down
  // by 90.
  const Case cases[] = {
      {1920, 1080, {860, 190, 1260, 490}, {960, 270, 1060, 310}, {910, 415, 1210, 465}},
      {960, 540, {430, 95, 630, 245}, {480, 135, 530, 155}, {455, 207.5f, 605, 232.5f}},
      {960, 720, {430, 185, 630, 335}, {480, 225, 530, 245}, {455, 297.5f, 605, 322.5f}},  // letterboxed
  };
  UiLayout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    layout.Build(engine(), CanvasScaler(c.w, c.h));
    // Has to be an ASSERT: the lines below index three items. It also shows that Group, having no
    // widget, adds no item.
    ASSERT_EQ(Order(layout), (std::vector<std::string>{"Card", "Ok", "Label"}));
    const auto& items = layout.Items();
    ExpectRect(items[0].rect, c.card.x0, c.card.y0, c.card.x1, c.card.y1);
    ExpectRect(items[1].rect, c.ok.x0, c.ok.y0, c.ok.x1, c.ok.y1);
    ExpectRect(items[2].rect, c.label.x0, c.label.y0, c.label.x1, c.label.y1);
    EXPECT_EQ(items[1].kind, UiItemKind::Button);
    EXPECT_EQ(items[2].kind, UiItemKind::Text);
  }
}

TEST_F(Layout, CanvasesDrawBySortOrderAndHiddenWidgetsDropOut) {
  // The canvases are made in the order 100, 0, 50, so a layout that merely kept creation order
  // would fail.
  Canvas& loading = MakeCanvas("LoadingCanvas", 100);
  Add<Panel>(loading, "LoadingPanel", 0, 0, 1920, 1080);
  Canvas& menu = MakeCanvas("MenuCanvas", 0);
  Panel& back = Add<Panel>(menu, "Background", 0, 0, 1920, 1080);
  Add<Text>(back, "Title", 0, 300, 800, 100);
  Button& play = Add<Button>(menu, "Play", 0, 0, 400, 100);
  Add<Text>(play, "PlayLabel", 0, 0, 400, 100);
  Canvas& kept = MakeCanvas("KeptCanvas", 50);
  Add<Image>(kept, "AdBadge", 800, 450, 100, 100);
  Object::DontDestroyOnLoad(kept.GetGameObject());

  UiLayout layout;
  layout.Build(engine(), CanvasScaler(1920, 1080));
  EXPECT_EQ(Order(layout), (std::vector<std::string>{"Background", "Title", "Play", "PlayLabel", "AdBadge",
                                                      "LoadingPanel"}))
      << "sort order first, then each tree parent before children, the kept set included";

  back.SetEnabled(false);  // a disabled widget is not drawn, its children still are
  play.GetGameObject().SetActive(false);  // a hidden object takes its subtree with it
  loading.GetGameObject().SetActive(false);
  // Background goes alone and leaves Title; Play takes PlayLabel along; the loading canvas takes
  // its panel. That leaves two items, with AdBadge at index 1.
  layout.Build(engine(), CanvasScaler(1920, 1080));
  EXPECT_EQ(Order(layout), (std::vector<std::string>{"Title", "AdBadge"}));
  EXPECT_EQ(layout.Items()[1].kind, UiItemKind::Image);
}

// Equal sort orders must keep their creation order, which calls for a stable sort. Otherwise
// overlapping canvases could swap places from one frame to the next.
TEST_F(Layout, CanvasesOfOneSortOrderKeepTheirSceneOrder) {
  const struct {
    const char* name;
    int sortOrder;
  } canvases[] = {{"A", 5}, {"B", 0}, {"C", 5}, {"D", 0}, {"E", -1}, {"F", 5}};
  // The panel carries the bare letter because Order reports widgets below a canvas, not the
  // canvas.
  for (const auto& c : canvases) Add<Panel>(MakeCanvas(std::string(c.name) + "Canvas", c.sortOrder), c.name, 0, 0, 10, 10);
  UiLayout layout;
  for (int frame = 0; frame < 2; ++frame) {  // the same on a frame that starts from the last one's list
    layout.Build(engine(), CanvasScaler(1920, 1080));
    EXPECT_EQ(Order(layout), (std::vector<std::string>{"E", "B", "D", "A", "C", "F"}));
  }
}

// Play covers x 760..1160 and y 490..590. The hit test counts the left edge in and the right edge
// out, so two buttons side by side never both claim the pixel column where they meet.
TEST_F(Layout, AClickLandsOnTheTopmostThingThatTakesThePointer) {
  Canvas& menu = MakeCanvas("Menu");
  Button& play = Add<Button>(menu, "Play", 0, 0, 400, 100);
  Add<Text>(play, "PlayLabel", 0, 0, 400, 100);
  Image& icon = Add<Image>(play, "PlayIcon", -150, 0, 60, 60);
  // Added after Play, so it lies over it across the whole canvas. Being fully transparent, it must
  // let the pointer through, or the first three cases would find no button.
  Add<Panel>(menu, "Glass", 0, 0, 1920, 1080).color = Color::Clear();
  Button& quit = Add<Button>(menu, "Quit", 0, -200, 400, 100);
  quit.SetInteractable(false);
  Slider& volume = Add<Slider>(menu, "Volume", 0, -400, 400, 40);
  (void)icon;
  (void)volume;
  Canvas& loading = MakeCanvas("Loading", 100);
  // Covers y 0..480 for now, above every point in the cases, so it takes no click until it is
  // enlarged below.
  Panel& cover = Add<Panel>(loading, "LoadingPanel", 0, 300, 1920, 480);

  UiLayout layout;
  layout.Build(engine(), CanvasScaler(1920, 1080));
  struct Case {
    Vector2 at;  // window pixels
    const Button* expected;
    const char* why;
  };
  const Case cases[] = {
      {{960, 540}, &play, "the label on a button leaves the click to the button"},
      {{810, 540}, &play, "an image on a button is part of the button"},
      {{760, 540}, &play, "the left edge belongs to the button"},
      {{1160, 540}, nullptr, "the right edge belongs to what is beyond it"},
      {{960, 740}, &quit, "a button that cannot be pressed still takes the click"},
      {{960, 940}, nullptr, "a slider takes the click for itself"},
      {{100, 540}, nullptr, "empty canvas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout.ButtonAt(c.at), c.expected) << c.why;
  }
  cover.SetRect(0, 0, 1920, 1080);
  layout.Build(engine(), CanvasScaler(1920, 1080));
  EXPECT_EQ(layout.ButtonAt({960, 540}), nullptr) << "the loading panel covers the menu";
  // A null from ButtonAt only says that no button was hit; HitTest shows that the cover itself
  // took the pointer.
  EXPECT_EQ(layout.HitTest({960, 540})->widget, &cover);
}

// A press counts only if the release comes on the button that was held. Every release ends the
// hold, whether it counted or not.
TEST_F(Layout, AButtonIsPressedByAPressAndAReleaseOnIt) {
  Canvas& menu = MakeCanvas("Menu");
  Button& play = Add<Button>(menu, "Play", 0, 0, 400, 100);
  Button& other = Add<Button>(menu, "Other", 0, 300, 400, 100);
  int presses = 0;
  play.onClick.AddListener([&presses] { ++presses; });

  UiClickTracker clicks;
  clicks.PointerDown(&play);
  EXPECT_EQ(clicks.Held(), &play);
  EXPECT_TRUE(clicks.PointerUp(&play));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(clicks.Held(), nullptr);

  clicks.PointerDown(&play);
  EXPECT_FALSE(clicks.PointerUp(&other)) << "dragged off before letting go";
  // The failed release on Other has already ended the hold, so coming back to Play without a new
  // press does nothing.
  EXPECT_FALSE(clicks.PointerUp(&play)) << "a release with no press";
  clicks.PointerDown(nullptr);
  EXPECT_FALSE(clicks.PointerUp(&play)) << "pressed on nothing";
  EXPECT_EQ(presses, 1);

  clicks.PointerDown(&play);
  Object::Destroy(play.GetGameObject());
  // The frame lets the destruction take effect. After it the tracker must report null and not a
  // pointer to the dead button.
  Frames(1);
  EXPECT_EQ(clicks.Held(), nullptr) << "the held button went with its scene";
  // Nothing held and nothing under the pointer are both null; that match must not pass for a
  // press.
  EXPECT_FALSE(clicks.PointerUp(nullptr));
}

TEST_F(Layout, TheMoreAppsListIsCutAtItsWindowScrollsAndLeavesThePagesButtonsClear) {
  // The menu's real page with twenty entries: far more than its window holds.
  Canvas& menu = MakeCanvas("MainMenuCanvas");
  PromotionWidgets::BuildPromotions(menu);
  Frames(1);
  auto* list = Object::FindObjectOfType<MoreAppsScrollController>();
  ASSERT_NE(list, nullptr);
  // Drops whatever entries the page came with, so the list holds exactly App 0 to App 19 and the
  // scroll limit below can be computed from twenty.
  list->ClearList();
  for (int i = 0; i < 20; ++i) list->AddItem({nullptr, "App " + std::to_string(i), [] {}});
  GameObject::Find("MoreAppsButton")->GetComponent<Button>()->Press();
  Frames(1);
  UiLayout layout;
  const CanvasScaler scaler(1920, 1080);
  layout.Build(engine(), scaler);

  const UiItem* window = nullptr;
  for (const UiItem& i : layout.Items()) {
    if (i.kind == UiItemKind::ScrollView) window = &i;
  }
  ASSERT_NE(window, nullptr);
  // Every entry drawn lies at least partly in the window and is cut at its edges; the rest
  // are not laid out at all.
  int drawn = 0;
  for (const UiItem& i : layout.Items()) {
    if (i.widget->GetGameObject().Name() != "EntryButton") continue;
    ++drawn;
    // The clip is the window's rectangle, while rect stays the entry's full size. The next two
    // checks demand a real overlap: top above the window's bottom, bottom below its top.
    EXPECT_EQ(i.clip, window->rect);
    EXPECT_LT(i.rect.y0, window->rect.y1);
    EXPECT_GT(i.rect.y1, window->rect.y0);
  }
  // Together the bounds allow 4 to 7 entries, which leaves room for ones partly cut at the top or
  // bottom.
  EXPECT_GT(drawn, 3);
  EXPECT_LT(drawn, 8) << "a window of 680 pixels shows about five of twenty";
  // The page's own buttons, below the window, take their clicks.
  for (const char* name : {"MoreAppsUp", "MoreAppsDown", "MoreAppsClose"}) {
    Button* b = GameObject::Find(name)->GetComponent<Button>();
    const UiItem* own = nullptr;
    for (const UiItem& i : layout.Items()) {
      if (i.widget == b) own = &i;
    }
    ASSERT_NE(own, nullptr) << name;
    EXPECT_EQ(layout.ButtonAt(own->rect.Center()), b) << name << " is not under a list entry";
  }
  // Just below the window's bottom edge an entry's button reaches on, cut: no click there.
  const Vector2 belowWindow{window->rect.Center().x + 370, window->rect.y1 + 5};
  Button* there = layout.ButtonAt(belowWindow);
  // Null or one of the page's own buttons is fine here; only an entry's button would mean that the
  // clip is ignored in hit testing.
  EXPECT_TRUE(!there || there->GetGameObject().Name() != "EntryButton");

  // The wheel and drags over the window scroll the list, kept within its entries.
  ScrollView* view = layout.ScrollViewAt(window->rect.Center());
  ASSERT_NE(view, nullptr);
  // The offset starts at 0 and grows toward the end of the list, so three wheel steps give exactly
  // 3 * wheelPixels.
  view->Scroll(3 * view->wheelPixels);
  EXPECT_FLOAT_EQ(list->ScrollOffset(), 3 * view->wheelPixels);
  view->Scroll(100000);
  // The furthest offset puts the last entry's bottom on the window's bottom: all entries' height
  // less the window's. The window's height can be used as it is only because the scale is 1 here.
  EXPECT_FLOAT_EQ(list->ScrollOffset(), 20 * list->EntryHeight - window->rect.Height());
  // The window pointer refers to an item in this layout's own list, so its last use comes before
  // this rebuild.
  layout.Build(engine(), scaler);
  Text* last = nullptr;
  for (const UiItem& i : layout.Items()) {
    // Each match replaces the one before, leaving the entry name drawn last. The kind check is
    // what makes the cast to Text valid.
    if (i.kind == UiItemKind::Text && i.widget->GetGameObject().Name() == "EntryName") last = static_cast<Text*>(i.widget);
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text, "App 19") << "the end of the list comes into view";
  EXPECT_EQ(layout.ScrollViewAt({100, 100}), nullptr) << "outside the window nothing scrolls";
}
