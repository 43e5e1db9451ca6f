// A steady frame allocates nothing: in a running mission (with the city's traffic off and on)
// and in the free drive, with no input, 300 frames after 20 s of the scene make at most one heap
// allocation a frame on average.
// This binary replaces the global operator new to count them; outside the sanitizer build it
// also counts malloc, calloc and realloc, so the C libraries under the engine (Bullet, Detour,
// SQLite) are held to it too. The sanitizer runtime owns malloc, so there only operator new is
// counted. A failure prints where the first allocations of the window came from.
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "MissionScene.h"
#include "content/Scenes.h"
#include "game/PrefKeys.h"
#include "game/SceneNames.h"
#include "platform/Object.h"
#include "platform/SceneManager.h"
#include "platform/vehicle/VehicleController.h"

#if defined(__SANITIZE_ADDRESS__)
#define CITYBUS_COUNTS_MALLOC 0
#else
#define CITYBUS_COUNTS_MALLOC 1
#endif

namespace {

// What the window counts. Plain atomics: a library may allocate on a thread of its own.
std::atomic<bool> gCounting{false};
std::atomic<long> gNews{0};
std::atomic<long> gMallocs{0};

// The call stacks of the first allocations in the window, kept without allocating.
constexpr int kKeptStacks = 48;
constexpr int kStackDepth = 12;
struct Stack {
  void* frames[kStackDepth];
  int depth;
};
Stack gStacks[kKeptStacks];
std::atomic<int> gKept{0};
thread_local bool tInside = false;

void Counted(std::atomic<long>& counter) {
  if (!gCounting.load(std::memory_order_relaxed) || tInside) return;
  counter.fetch_add(1, std::memory_order_relaxed);
  const int slot = gKept.load(std::memory_order_relaxed);
  if (slot >= kKeptStacks) return;
  gKept.store(slot + 1, std::memory_order_relaxed);
  tInside = true;  // backtrace may allocate the first time it runs
  gStacks[slot].depth = backtrace(gStacks[slot].frames, kStackDepth);
  tInside = false;
}

void* New(std::size_t size) {
  Counted(gNews);
  tInside = true;  // the malloc under it is the same allocation
  void* p = std::malloc(size ? size : 1);
  tInside = false;
  if (!p) throw std::bad_alloc();
  return p;
}

void* AlignedNew(std::size_t size, std::align_val_t align) {
  Counted(gNews);
  const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
  void* p = nullptr;
  tInside = true;
  const int failed = posix_memalign(&p, a, size ? size : 1);
  tInside = false;
  if (failed) throw std::bad_alloc();
  return p;
}

// One line a frame of a kept stack, demangled: "  Frame 3: ControlBindings::Saved(...)+0x4c".
std::string Describe(const Stack& s) {
  std::string out;
  for (int i = 2; i < s.depth; ++i) {  // past Counted and the allocator itself
    Dl_info info{};
    std::string name = "?";
    if (dladdr(s.frames[i], &info) && info.dli_sname) {
      int status = 0;
      char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      name = status == 0 && plain ? plain : info.dli_sname;
      std::free(plain);
    } else if (info.dli_fname) {
      char offset[32];
      std::snprintf(offset, sizeof offset, "+%#lx",
                    static_cast<unsigned long>(static_cast<char*>(s.frames[i]) - static_cast<char*>(info.dli_fbase)));
      name = std::string(info.dli_fname) + offset;
    }
    out += "    " + name.substr(0, 160) + "\n";
  }
  return out;
}

}  // namespace

void* operator new(std::size_t size) { return New(size); }
void* operator new[](std::size_t size) { return New(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return New(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void* operator new(std::size_t size, std::align_val_t align) { return AlignedNew(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AlignedNew(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if CITYBUS_COUNTS_MALLOC
// glibc's own entry points under the public names, which this executable takes over.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t size) {
  Counted(gMallocs);
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  Counted(gMallocs);
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
  Counted(gMallocs);
  return __libc_realloc(p, size);
}
#endif

namespace {

// How many frames are counted, and how many allocations they may make.
constexpr int kCountedFrames = 300;
constexpr long kMostAllocations = kCountedFrames;  // one a frame on average

struct Counts {
  long news = 0;     // operator new
  long mallocs = 0;  // the C libraries' malloc, calloc and realloc; 0 when not counted
};

class SteadyFrame : public MissionScene {
 protected:
  // Runs the counted frames; the caller has brought the scene to its steady state.
  Counts CountFrames() {
    gKept = 0;
    gNews = 0;
    gMallocs = 0;
    gCounting = true;
    Frames(kCountedFrames);
    gCounting = false;
    return {gNews.load(), gMallocs.load()};
  }
  static std::string Sites() {
    std::string out = "where the first allocations came from:\n";
    const int kept = std::min(gKept.load(), kKeptStacks);
    // The same stack once, with how often it came.
    std::map<std::string, int> seen;
    std::vector<std::string> order;
    for (int i = 0; i < kept; ++i) {
      std::string d = Describe(gStacks[i]);
      if (seen[d]++ == 0) order.push_back(d);
    }
    for (const std::string& d : order) out += "  " + std::to_string(seen[d]) + " x\n" + d;
    return out;
  }
  static void ExpectAtMostOneAFrame(const Counts& c, const char* scene) {
    const long counted = c.news + c.mallocs;
    std::printf("%s: %ld allocations in %d frames (operator new %ld, malloc %s)\n", scene, counted,
                kCountedFrames, c.news, CITYBUS_COUNTS_MALLOC ? std::to_string(c.mallocs).c_str() : "not counted");
    EXPECT_LE(counted, kMostAllocations) << scene << ": " << counted << " allocations in " << kCountedFrames
                                         << " frames\n"
                                         << Sites();
  }
};

// A mission with the city's traffic off (the default) and on.
class SteadyMission : public SteadyFrame, public ::testing::WithParamInterface<bool> {};

TEST_P(SteadyMission, WithNoInputAllocatesAtMostOnceAFrame) {
  PreferenceStore::SetInt(PrefKeys::Traffic, GetParam() ? 1 : 0);
  StartMission(0, 0);
  ASSERT_NE(Bus(), nullptr);
  Seconds(20.0);  // the walkers spread out, the bus settles, the start-up work is done
  ASSERT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::Driving);
  ASSERT_GT(Object::FindObjectsOfType<AICharacterControl>().size(), 20u) << "the mission's crowd walks";
  ExpectAtMostOneAFrame(CountFrames(), GetParam() ? "mission with traffic" : "mission");
  EXPECT_EQ(MissionStatus::Current().phase, MissionStatus::Phase::Driving);
}

INSTANTIATE_TEST_SUITE_P(Traffic, SteadyMission, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_F(SteadyFrame, TheFreeDriveWithNoInputAllocatesAtMostOnceAFrame) {
  RegisterScenes(ContentOptions{});
  ASSERT_TRUE(SceneManager::LoadScene(SceneNames::FreeDrive));
  Seconds(20.0);
  ASSERT_NE(Object::FindObjectOfType<VehicleController>(), nullptr);
  ExpectAtMostOneAFrame(CountFrames(), "free drive");
}

}  // namespace
