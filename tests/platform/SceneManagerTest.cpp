/*
 * Loads scenes frame by frame and checks when slices of building work run, what progress reads and
 * when the new objects come alive. A registered builder only queues steps; later frames run them
 * within a budget of cost, and a last frame activates the scene. Each loading test therefore
 * starts a load, advances with Frames and compares what has happened so far.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Debug.h"
#include "platform/SceneManager.h"

using SceneLoading = EngineTest;

TEST_F(SceneLoading, BuildsInSlicesWithProgressUpToNineTenthsThenActivates) {
  int built = 0;
  SceneManager::Register("Sliced", [&built](SceneBuild& build) {
    for (int i = 0; i < 4; ++i) build.AddStep([&built] { ++built; GameObject::Create("part"); });
  });
  GameObject::Create("old");
  auto op = SceneManager::LoadSceneAsync("Sliced");
  ASSERT_TRUE(op);
  std::vector<float> progress;
  std::vector<int> builtSeen;
  while (!op->IsDone()) {
    Frames(1);
    progress.push_back(op->Progress());
    builtSeen.push_back(built);
    // Ends the loop if the load never finishes.
    ASSERT_LT(progress.size(), 20u);
  }
  // Frame 1 runs the builder, frames 2-5 one slice each, frame 6 activates.
  EXPECT_EQ(builtSeen, (std::vector<int>{0, 1, 2, 3, 4, 4}));
  EXPECT_FLOAT_EQ(progress[0], 0.0f);
  // Two of four slices are done: 0.9 * 2 / 4. The last tenth is kept for activation.
  EXPECT_FLOAT_EQ(progress[2], 0.45f);
  EXPECT_FLOAT_EQ(progress[4], 0.9f);
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(GameObject::Find("old"), nullptr);
  EXPECT_EQ(engine().ActiveScene().ObjectCount(), 4);
}

TEST_F(SceneLoading, ObjectsOfTheSceneBeingBuiltStaySilentUntilActivation) {
  std::vector<std::string>* journal = &j;
  SceneManager::Register("Quiet", [journal](SceneBuild& build) {
    build.AddStep([journal] {
      Recorder& r = GameObject::Create("r").AddComponent<Recorder>();
      r.journal = journal;
    });
  });
  auto op = SceneManager::LoadSceneAsync("Quiet");
  // One frame for the builder and one for the slice: the object exists by now but has not been
  // woken.
  Frames(2);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(GameObject::Find("r"), nullptr) << "not findable before activation";
  Frames(2);
  ASSERT_TRUE(op->IsDone());
  ASSERT_GE(j.size(), 3u);
  EXPECT_EQ(j[0], "r.Awake");
  EXPECT_EQ(j[1], "r.OnEnable");
  EXPECT_EQ(j[2], "r.Start");
}

TEST_F(SceneLoading, UnknownSceneIsAnErrorNotACrash) {
  LogCapture log;
  EXPECT_EQ(SceneManager::LoadSceneAsync("NoSuchScene"), nullptr);
  EXPECT_FALSE(SceneManager::LoadScene("NoSuchScene"));
  EXPECT_TRUE(log.ContainsError("NoSuchScene"));
}

TEST_F(SceneLoading, CheapSlicesShareAFrame) {
  SceneManager::Register("Cheap", [](SceneBuild& build) {
    // Ten times 0.1f adds up to slightly more than 1 in float, yet ten slices must still fit in
    // one frame.
    for (int i = 0; i < 100; ++i) build.AddStep([] { GameObject::Create("x"); }, 0.1f);
  });
  auto op = SceneManager::LoadSceneAsync("Cheap");
  int frames = 0;
  while (!op->IsDone()) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 12);  // builder, ten frames of ten slices, activation
}

// A slice that does not fit in what is left of the frame's budget waits for the next frame,
// so two slices of 0.6 never make one frame of 1.2; one too big for any frame runs alone.
TEST_F(SceneLoading, ASliceThatWouldOverrunTheFrameWaitsForTheNext) {
  struct Case {
    std::vector<float> costs;
    std::vector<int> perFrame;  // slices run in each frame after the builder's
  };
  // 0.6 + 0.4 fills a frame exactly and 0.6 + 0.3 fits the next. The 2.5 runs because it comes
  // first in its frame, and leaves no room for the 0.2 behind it.
  const Case cases[] = {
      {{0.6f, 0.6f, 0.6f}, {1, 1, 1}},
      {{0.6f, 0.4f, 0.6f, 0.3f}, {2, 2}},
      {{2.5f, 0.2f, 0.2f}, {1, 2}},
  };
  int scene = 0;
  for (const Case& c : cases) {
    // Shared with the builder and its steps, so the counter lives as long as they do, even beyond
    // this round.
    auto ran = std::make_shared<int>(0);
    const std::string name = "Overrun" + std::to_string(scene++);
    SceneManager::Register(name, [&c, ran](SceneBuild& build) {
      for (float cost : c.costs) build.AddStep([ran] { ++*ran; }, cost);
    });
    auto op = SceneManager::LoadSceneAsync(name);
    Frames(1);  // the builder
    std::vector<int> perFrame;
    // Counts the slices of each frame as the growth of ran; the limit of ten frames ends a load
    // that is stuck.
    for (int before = *ran; *ran < static_cast<int>(c.costs.size()) && perFrame.size() < 10; before = *ran) {
      Frames(1);
      perFrame.push_back(*ran - before);
    }
    EXPECT_EQ(perFrame, c.perFrame) << name;
    Frames(1);
    EXPECT_TRUE(op->IsDone()) << name;
  }
}
