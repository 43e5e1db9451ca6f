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
    ASSERT_LT(progress.size(), 20u);
  }
  // Frame 1 runs the builder, frames 2-5 one slice each, frame 6 activates.
  EXPECT_EQ(builtSeen, (std::vector<int>{0, 1, 2, 3, 4, 4}));
  EXPECT_FLOAT_EQ(progress[0], 0.0f);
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
