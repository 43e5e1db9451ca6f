// The promotions' costs: parsing a descriptor of 64 apps, loading a 256 x 256 icon into a
// sprite, and the longest frame of a whole promotion update (descriptor and 16 icons) against
// an HTTP server on 127.0.0.1.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "content/UiFactory.h"
#include "monetisation/PromoDescriptor.h"
#include "monetisation/SelfCrossPromoUtils.h"
#include "monetisation/SelfCrossPromotionHandler.h"
#include "platform/DataFolder.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/image/PngWriter.h"

namespace {

// A data folder of its own for one benchmark, emptied and dropped at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
        previous_(DataFolder::Path()) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    DataFolder::Use(dir_);
  }
  ~ScratchFolder() {
    DataFolder::Use(previous_);
    std::filesystem::remove_all(dir_);
  }
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(entry.path());
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// A 256 x 256 icon with gradients and some grain, so it compresses about as a drawn icon does.
std::string Icon(std::uint8_t shade) {
  std::uint32_t grain = 12345u + shade;
  Texture2D t;
  t.width = 256;
  t.height = 256;
  t.rgba.resize(256 * 256 * 4);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = &t.rgba[static_cast<std::size_t>((y * 256 + x) * 4)];
      p[0] = shade;
      grain = grain * 1664525u + 1013904223u;
      p[1] = static_cast<std::uint8_t>(x + ((grain >> 24) & 0x0f));
      p[2] = static_cast<std::uint8_t>(y + ((grain >> 16) & 0x07));
      p[3] = 255;
    }
  }
  std::vector<std::uint8_t> png;
  std::string error;
  PngWriter::Encode(t, png, error);
  return std::string(png.begin(), png.end());
}

std::string Descriptor(int version, int apps, const std::string& iconBase) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < apps; ++i) {
    const std::string n = std::to_string(i);
    list.push_back({{"AppTitle", "Promoted app " + n}, {"IconUrl", iconBase + n + ".png"},
                    {"Id", "com.maker.promoted.app" + n}});
  }
  return nlohmann::json{{"Version", version}, {"AppsList-Android", list}}.dump();
}

void BM_ParseDescriptorOf64Apps(benchmark::State& state) {
  const std::string text = Descriptor(3, 64, "https://127.0.0.1/icons/");
  for (auto _ : state) {
    auto descriptor = PromoDescriptor::Parse(text, "Bench: ");
    benchmark::DoNotOptimize(descriptor);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDescriptorOf64Apps)->Unit(benchmark::kMicrosecond);

// Read, decode within the icon limits and make a sprite: what the window does for its app.
void BM_LoadIcon256IntoASprite(benchmark::State& state) {
  ScratchFolder folder("citybus-bench-icon");
  const std::string png = Icon(90);
  DataFolder::WriteBytes("SelfCrossPromo_0.png",
                         {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  for (auto _ : state) {
    auto sprite = SelfCrossPromoUtils::GetSprite(0);
    if (!sprite) state.SkipWithError("the icon did not load");
    benchmark::DoNotOptimize(sprite);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_LoadIcon256IntoASprite)->Unit(benchmark::kMillisecond);

// One downloaded icon stored in the cache: a temporary file renamed into place. Arg 1 flushes
// it to the disk as saved progress is (the cost a frame would carry otherwise).
void BM_StoreIconInTheCache(benchmark::State& state) {
  ScratchFolder folder("citybus-bench-store");
  const std::string png = Icon(91);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
  for (auto _ : state) {
    const bool written = state.range(0) == 1 ? DataFolder::WriteBytes("SelfCrossPromo_0.png", bytes)
                                             : DataFolder::WriteCacheBytes("SelfCrossPromo_0.png", bytes);
    if (!written) state.SkipWithError("the icon was not written");
  }
}
BENCHMARK(BM_StoreIconInTheCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The promotion window from its start until it rests: Arg 0 a first load (no cache), Arg 1 an
// update over a cached older list (every icon fetched again). Frames run back to back with a
// millisecond between them for the answers; the longest frame is the figure that matters (goal:
// under 4 ms).
void BM_PromotionUpdateLongestFrame(benchmark::State& state) {
  constexpr int kApps = 16;
  Debug::SetEchoToStderr(false);
  ScratchFolder folder("citybus-bench-promo");
  httplib::Server server;
  server.set_tcp_nodelay(true);  // as a real server's answers arrive: no delayed-acknowledgement stalls
  std::map<std::string, std::string> files;
  const int port = server.bind_to_any_port("127.0.0.1");
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  files["/cross-promo.json"] = Descriptor(2, kApps, base + "/icons/");
  for (int i = 0; i < kApps; ++i) files["/icons/" + std::to_string(i) + ".png"] = Icon(static_cast<std::uint8_t>(i));
  server.Get(".*", [&files](const httplib::Request& request, httplib::Response& response) {
    auto it = files.find(request.path);
    if (it == files.end()) {
      response.status = 404;
      return;
    }
    response.set_content(it->second, "application/octet-stream");
  });
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const bool update = state.range(0) == 1;
  double longestMs = 0;     // wall clock: what the player sees
  double longestCpuMs = 0;  // this thread's own work, without the machine's other loads
  double frames = 0;
  bool rested = true;
  for (auto _ : state) {
    state.PauseTiming();
    folder.Empty();
    if (update) {
      const std::string old = Descriptor(1, kApps, base + "/icons/");
      DataFolder::WriteText("Corvane_SelfCrossPromo.json", old);
      for (int i = 0; i < kApps; ++i) {
        const std::string& png = files.at("/icons/" + std::to_string(i) + ".png");
        DataFolder::WriteBytes("SelfCrossPromo_" + std::to_string(i) + ".png",
                               {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
      }
    }
    SelfCrossPromotionHandler::ResetUpdateCheck();
    state.ResumeTiming();
    {
      Engine engine;
      Canvas& canvas = UiFactory::MakeCanvas("PromoCanvas");
      auto& handler = canvas.GetGameObject().AddComponent<SelfCrossPromotionHandler>();
      handler.configFileUrl = base + "/cross-promo.json";
      handler.PromoImage = UiFactory::MakeImage(canvas, "PromoImage", 0, 0, 400, 400);
      handler.PlayBtn = UiFactory::MakeButton(canvas, "PromoPlay", "PLAY", 0, -300, 300, 100);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      do {
        const auto t0 = std::chrono::steady_clock::now();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
        engine.Tick(1.0f / 60.0f);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double cpuMs = static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e3 + static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e6;
        longestMs = std::max(longestMs, ms);
        longestCpuMs = std::max(longestCpuMs, cpuMs);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } while (engine.RunningRoutineCount() > 0 && std::chrono::steady_clock::now() < deadline);
      rested = rested && engine.RunningRoutineCount() == 0 && handler.Descriptor() && handler.Descriptor()->Version == 2;
    }
  }
  if (!rested) state.SkipWithError("the promotion did not finish its update");
  state.counters["longest_frame_ms"] = longestMs;
  state.counters["longest_frame_cpu_ms"] = longestCpuMs;
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  server.stop();
  thread.join();
  Debug::SetEchoToStderr(true);
}
BENCHMARK(BM_PromotionUpdateLongestFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
