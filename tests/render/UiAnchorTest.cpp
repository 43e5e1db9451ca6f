// The UI laid out for windows of every shape from 4:3 to 21:9 and every size from 800 x 600
// to 3840 x 2160: anchored widgets keep to their corners and edges, backdrops reach the
// window's edges, nothing lands off the screen, and the HUD's corners never run into each
// other, in the real screens the player sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissionScene.h"
#include "TestSupport.h"
#include "content/Scenes.h"
#include "game/ButtonNames.h"
#include "game/SceneNames.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "render/logic/CanvasScaler.h"
#include "render/logic/UiLayout.h"

namespace {

struct WindowSize {
  int w, h;
};
// 4:3, 16:10, 16:9 and 21:9 at the sizes players run them, smallest to largest.
const WindowSize kSizes[] = {{800, 600},   {1024, 768},  {1280, 800},  {1280, 720},  {1366, 768},
                             {1920, 1080}, {2560, 1080}, {3440, 1440}, {2560, 1600}, {3840, 2160}};

bool Inside(const ScreenRect& r, const WindowSize& s) {
  constexpr float kSlack = 0.01f;
  return r.x0 >= -kSlack && r.y0 >= -kSlack && r.x1 <= static_cast<float>(s.w) + kSlack &&
         r.y1 <= static_cast<float>(s.h) + kSlack;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string Describe(const ScreenRect& r) {
  return std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) + " " + std::to_string(r.y1);
}

const UiItem* FindItem(const UiLayout& layout, const std::string& name) {
  for (const UiItem& i : layout.Items()) {
    if (i.widget->GetGameObject().Name() == name) return &i;
  }
  return nullptr;
}

class Anchors : public EngineTest {
 protected:
  template <class W>
  W& Add(Widget& parent, const std::string& name, float x, float y, float w, float h, Anchor anchor) {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    W& widget = o.AddComponent<W>();
    widget.SetRect(x, y, w, h);
    widget.SetAnchor(anchor);
    return widget;
  }
};

}  // namespace

TEST(CanvasScaling, TheWindowInReferencePixelsHoldsTheWholeCanvasAndGrowsOnTheLongAxis) {
  struct Case {
    int w, h;
    float refW, refH;
  };
  const Case cases[] = {
      {1920, 1080, 1920, 1080}, {1280, 720, 1920, 1080}, {800, 600, 1920, 1440},
      {2560, 1080, 2560, 1080}, {3840, 2160, 1920, 1080}, {1280, 800, 1920, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const CanvasScaler s(c.w, c.h);
    EXPECT_NEAR(s.WindowInReference().x, c.refW, 0.05f);
    EXPECT_NEAR(s.WindowInReference().y, c.refH, 0.05f);
  }
}

// Each corner and edge widget keeps its designed gap to its edges (in window pixels, the gap
// times the scale), at every size; backdrops cover the window; a child anchored in a
// stretched parent keeps to the window's corner too; a middle widget stays centred.
TEST_F(Anchors, CornersKeepTheirGapsBackdropsFillAndTheMiddleStaysCentred) {
  Canvas& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
  canvas.SetRect(0, 0, 1920, 1080);
  Panel& backdrop = Add<Panel>(canvas, "Backdrop", 0, 0, 1920, 1080, Anchor::Fill());
  // Gaps: left/right 40 reference pixels, top/bottom 30.
  Add<Button>(canvas, "TopLeft", -960 + 40 + 60, 540 - 30 - 40, 120, 80, Anchor::TopLeft());
  Add<Button>(canvas, "TopRight", 960 - 40 - 60, 540 - 30 - 40, 120, 80, Anchor::TopRight());
  Add<Button>(canvas, "BottomLeft", -960 + 40 + 60, -540 + 30 + 40, 120, 80, Anchor::BottomLeft());
  Add<Button>(canvas, "BottomRight", 960 - 40 - 60, -540 + 30 + 40, 120, 80, Anchor::BottomRight());
  Add<Button>(canvas, "Top", 0, 540 - 30 - 40, 300, 80, Anchor::Top());
  Add<Button>(canvas, "Right", 960 - 40 - 60, 0, 120, 300, Anchor::Right());
  Add<Button>(canvas, "Middle", 0, 0, 400, 200, Anchor::Middle());
  Add<Text>(backdrop, "InBackdrop", 960 - 40 - 60, 540 - 30 - 40, 120, 80, Anchor::TopRight());

  UiLayout layout;
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    const CanvasScaler scaler(size.w, size.h);
    layout.Build(engine(), scaler);
    const float s = scaler.Scale(), W = static_cast<float>(size.w), H = static_cast<float>(size.h);
    for (const UiItem& i : layout.Items()) EXPECT_TRUE(Inside(i.rect, size)) << i.widget->GetGameObject().Name();

    const ScreenRect back = FindItem(layout, "Backdrop")->rect;
    EXPECT_NEAR(back.x0, 0, 0.05f);
    EXPECT_NEAR(back.y0, 0, 0.05f);
    EXPECT_NEAR(back.x1, W, 0.05f);
    EXPECT_NEAR(back.y1, H, 0.05f);

    struct Gap {
      const char* name;
      float left, top, right, bottom;  // < 0: not anchored to that edge
    };
    const Gap gaps[] = {
        {"TopLeft", 40, 30, -1, -1},   {"TopRight", -1, 30, 40, -1},  {"BottomLeft", 40, -1, -1, 30},
        {"BottomRight", -1, -1, 40, 30}, {"Top", -1, 30, -1, -1},     {"Right", -1, -1, 40, -1},
        {"InBackdrop", -1, 30, 40, -1},
    };
    for (const Gap& g : gaps) {
      SCOPED_TRACE(g.name);
      const ScreenRect r = FindItem(layout, g.name)->rect;
      if (g.left >= 0) {
        EXPECT_NEAR(r.x0, g.left * s, 0.05f);
      }
      if (g.top >= 0) {
        EXPECT_NEAR(r.y0, g.top * s, 0.05f);
      }
      if (g.right >= 0) {
        EXPECT_NEAR(W - r.x1, g.right * s, 0.05f);
      }
      if (g.bottom >= 0) {
        EXPECT_NEAR(H - r.y1, g.bottom * s, 0.05f);
      }
    }
    const ScreenRect top = FindItem(layout, "Top")->rect, right = FindItem(layout, "Right")->rect;
    EXPECT_NEAR(top.Center().x, W * 0.5f, 0.05f);  // an edge widget keeps the middle along its edge
    EXPECT_NEAR(right.Center().y, H * 0.5f, 0.05f);
    const ScreenRect middle = FindItem(layout, "Middle")->rect;
    EXPECT_NEAR(middle.Center().x, W * 0.5f, 0.05f);
    EXPECT_NEAR(middle.Center().y, H * 0.5f, 0.05f);
    EXPECT_NEAR(middle.Width(), 400 * s, 0.05f);  // nothing but a stretched widget changes size
  }
}

// A click lands where the anchored button is drawn, not where the 16:9 design had it.
TEST_F(Anchors, ClicksFindAnchoredButtonsWhereTheyAreDrawn) {
  Canvas& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
  canvas.SetRect(0, 0, 1920, 1080);
  Button& corner = Add<Button>(canvas, "Corner", 860, 470, 120, 110, Anchor::TopRight());
  UiLayout layout;
  layout.Build(engine(), CanvasScaler(2560, 1080));
  EXPECT_EQ(layout.ButtonAt({2560 - 100, 70}), &corner);
  EXPECT_EQ(layout.ButtonAt({1280 + 860, 70}), nullptr);  // where a centred 16:9 canvas had it
}

namespace {

class MissionHud : public MissionScene {};

}  // namespace

// The mission's HUD at every size: each corner's widget inside the window, in its own
// corner's quarter, as far from its corner's edges (in reference pixels) as at 1920 x 1080,
// and no two of them over one another.
TEST_F(MissionHud, EveryCornerHoldsItsWidgetAtEverySizeAndNoneOverlap) {
  StartMission(0, 30);
  struct Corner {
    const char* name;
    bool right, bottom;
  };
  const Corner corners[] = {
      {ButtonNames::Pause, true, false}, {"Compass", true, false},    {"KillBox", false, false},
      {"MinimapMap", false, false},      {"GasPedal", true, true},    {"BrakePedal", true, true},
      {"LeftButton", false, true},       {"RightButton", false, true},
  };
  // The gaps of each widget to its two edges, reference pixels, as the 16:9 design has them.
  auto gaps = [](const ScreenRect& r, const Corner& c, const WindowSize& size, float scale) {
    const float x = c.right ? static_cast<float>(size.w) - r.x1 : r.x0;
    const float y = c.bottom ? static_cast<float>(size.h) - r.y1 : r.y0;
    return Vector2(x / scale, y / scale);
  };
  UiLayout layout;
  layout.Build(engine(), CanvasScaler(1920, 1080));
  std::vector<Vector2> designed;
  for (const Corner& c : corners) {
    const UiItem* item = FindItem(layout, c.name);
    ASSERT_NE(item, nullptr) << c.name << " is not on the mission's screen";
    designed.push_back(gaps(item->rect, c, {1920, 1080}, 1.0f));
  }
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    const CanvasScaler scaler(size.w, size.h);
    layout.Build(engine(), scaler);
    std::vector<std::pair<std::string, ScreenRect>> placed;
    for (size_t n = 0; n < std::size(corners); ++n) {
      const Corner& c = corners[n];
      const UiItem* item = FindItem(layout, c.name);
      ASSERT_NE(item, nullptr) << c.name << " is not on the mission's screen";
      const ScreenRect r = item->rect;
      EXPECT_TRUE(Inside(r, size)) << c.name << " at " << Describe(r);
      const Vector2 centre = r.Center();
      EXPECT_EQ(centre.x > static_cast<float>(size.w) * 0.5f, c.right) << c.name << " at " << Describe(r);
      EXPECT_EQ(centre.y > static_cast<float>(size.h) * 0.5f, c.bottom) << c.name << " at " << Describe(r);
      const Vector2 gap = gaps(r, c, size, scaler.Scale());
      EXPECT_NEAR(gap.x, designed[n].x, 0.5f) << c.name << " at " << Describe(r) << " drifts from its side";
      EXPECT_NEAR(gap.y, designed[n].y, 0.5f) << c.name << " at " << Describe(r) << " drifts from its edge";
      for (const auto& [other, o] : placed) EXPECT_FALSE(Overlap(r, o)) << c.name << " over " << other;
      placed.emplace_back(c.name, r);
    }
    // The speed, gear and clock stay along the bottom edge's middle, clear of the pedals.
    const UiItem* drive = FindItem(layout, "DriveBox");
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(Inside(drive->rect, size));
    EXPECT_NEAR(drive->rect.Center().x, static_cast<float>(size.w) * 0.5f, 0.5f);
    for (const auto& [other, o] : placed) EXPECT_FALSE(Overlap(drive->rect, o)) << "DriveBox over " << other;
  }
}

namespace {

class Screens : public EngineTest {
 protected:
  Screens() { RegisterScenes(ContentOptions{}); }
};

}  // namespace

// Every screen of the menus: at every size nothing that shows is cut off by the window's
// edge (a list's entries, cut at its own window, aside), and the backdrop leaves no bar (the
// garage's backdrop is the 3D room, drawn over the whole window).
TEST_F(Screens, NothingOfTheMenusIsCutOffAtAnySize) {
  const std::pair<const char*, bool> scenes[] = {
      {SceneNames::MainMenu, true}, {SceneNames::Garage, false}, {SceneNames::LevelSelection, true}};
  for (const auto& [scene, backdrop] : scenes) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(SceneManager::LoadScene(scene));
    Frames(3);
    UiLayout layout;
    for (const WindowSize& size : kSizes) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
      layout.Build(engine(), CanvasScaler(size.w, size.h));
      ASSERT_FALSE(layout.Items().empty());
      bool covered = false;
      for (const UiItem& i : layout.Items()) {
        if (i.clip.x0 > -1e29f) continue;  // inside a scrolling list: cut at the list's own edge
        EXPECT_TRUE(Inside(i.rect, size)) << i.widget->GetGameObject().Name() << " at " << Describe(i.rect);
        covered = covered || (i.rect.x0 <= 0.05f && i.rect.y0 <= 0.05f && i.rect.x1 >= static_cast<float>(size.w) - 0.05f &&
                              i.rect.y1 >= static_cast<float>(size.h) - 0.05f);
      }
      if (backdrop) {
        EXPECT_TRUE(covered) << "no backdrop covers the whole window";
      }
    }
  }
}
