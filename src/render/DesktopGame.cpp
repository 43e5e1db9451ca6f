#include "render/DesktopGame.h"

#include <SDL.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <vector>

#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "game/MissionRules.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/audio/AudioSystem.h"
#include "platform/image/PngWriter.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/GraphicsQuality.h"
#include "render/GameWindow.h"
#include "render/GlHeaders.h"
#include "render/OpenAlAudioBackend.h"
#include "render/SdlInput.h"
#include "render/UiRenderer.h"
#include "render/WorldRenderer.h"
#include "render/logic/CanvasScaler.h"
#include "render/logic/PoseInterpolator.h"
#include "render/logic/DeviceMapping.h"
#include "render/logic/UiFocus.h"
#include "render/logic/UiLayout.h"
#include "render/logic/UiPointer.h"

namespace {

constexpr float kScreenshotFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f;
constexpr std::uint64_t kTrimAfterFrames = 240;  // after a scene is shown  // a stall (a drag of the window) is not a leap in the game

// The window's picture as it is now (the back buffer, before it is shown), top row first.
bool WriteScreenshot(const std::filesystem::path& file, int width, int height, std::string& error) {
  Texture2D image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::vector<std::uint8_t> bottomUp(image.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                image.rgba.data() + static_cast<size_t>(y) * row);
  }
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window is opaque
  return PngWriter::WriteFile(file, image, error);
}

// The resident memory of the game now, bytes; 0 where it cannot be read.
std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Frame times and the largest resident memory of each scene, one summary line when the
// scene ends: the figures to watch on a slow machine.
class FrameClock {
 public:
  void Add(double seconds, int drawCalls) {
    samples_.push_back(seconds);
    drawCalls_ += drawCalls;
    if (samples_.size() % 30 == 1) peakBytes_ = std::max(peakBytes_, ResidentBytes());
  }
  // Where the last frame's time went: the game's own step and the drawing, seconds.
  void AddParts(double game, double drawing) {
    game_.push_back(game);
    drawing_.push_back(drawing);
  }
  void Report(const std::string& scene) {
    if (samples_.size() >= 10) {
      std::sort(samples_.begin(), samples_.end());
      auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2] * 1000.0;
      };
      auto at = [this](double q) {
        return samples_[static_cast<size_t>(q * static_cast<double>(samples_.size() - 1))] * 1000.0;
      };
      char line[300];
      std::snprintf(line, sizeof line,
                    "render: %s: %zu frames, median %.1f ms (game %.1f, drawing %.1f), 99th percentile %.1f ms, "
                    "%.0f draw calls a frame, resident %.0f MB at most",
                    scene.c_str(), samples_.size(), at(0.5), median(game_), median(drawing_), at(0.99),
                    static_cast<double>(drawCalls_) / static_cast<double>(samples_.size()),
                    static_cast<double>(peakBytes_) / 1048576.0);
      Debug::Log(line);
    }
    samples_.clear();
    game_.clear();
    drawing_.clear();
    peakBytes_ = 0;
    drawCalls_ = 0;
  }

 private:
  std::vector<double> samples_, game_, drawing_;
  std::uint64_t peakBytes_ = 0;
  long long drawCalls_ = 0;
};

}  // namespace

int DesktopGame::Run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const bool screenshot = cl.screenshot.has_value();
  const double screenshotAt = cl.screenshotAfter.value_or(3.0);
  int exitCode = 0;
  // The session first: a usage error (an unknown scene) is reported before any window opens.
  std::unique_ptr<GameSession> session = GameSession::Open(cl, out, err, exitCode);
  if (!session) return exitCode;
  // After the session: opening it starts the application's settings afresh.
  if (cl.quality) QualitySettings::SetQualityLevel(*cl.quality);

  std::string error;
  std::unique_ptr<GameWindow> window =
      GameWindow::Open("City Bus", GameWindow::kDefaultWidth, GameWindow::kDefaultHeight, !screenshot, error);
  if (!window) {
    err << "citybus: " << error << "\n";
    return 1;
  }
  Debug::Log("render: " + window->Renderer());
  WorldRenderer world;
  UiRenderer ui;
  if (!world.Init(error) || !ui.Init(window->Window(), window->Context(), error)) {
    err << "citybus: " << error << "\n";
    return 1;
  }
  // Screenshot runs stay silent and keep links to themselves: they are tests and tools.
  OpenAlAudioBackend* sound = nullptr;  // owned by the audio system from here on
  if (!screenshot) {
    std::unique_ptr<AudioBackend> backend = OpenAlAudioBackend::OpenDefaultDevice();
    sound = dynamic_cast<OpenAlAudioBackend*>(backend.get());
    AudioSystem::SetBackend(std::move(backend));
    Application::SetOpenLinksExternally(true);
  }

  Engine& engine = session->GetEngine();
  Input::SetAxisMap(DeviceMapping::DesktopAxes());
  PoseInterpolator poses;
  engine.AddSystem(&poses);
  SdlInput input;
  UiLayout layout;  // what the last frame showed: where this frame's clicks land
  UiPointer pointer;
  UiFocus focus;
  FrameClock clock;
  std::string scene = SceneManager::ActiveSceneName();
  std::uint64_t frames = 0, trimAt = kTrimAfterFrames;
  const ListenerId sceneListener = SceneManager::Activated().AddListener([&](const std::string& next) {
    clock.Report(scene);
    scene = next;
    trimAt = frames + kTrimAfterFrames;
  });
  bool running = true;
  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Vector2 mouse{-1, -1};
  // A screenshot run presses the buttons it was told to, in turn, a second apart, each once it
  // shows and can be clicked: the way to pages behind a button.
  size_t nextPress = 0;
  double pressAt = 1.0;
  // The game plays itself in the window as it does headless; a person can watch.
  std::unique_ptr<Autopilot> pilot;
  if (cl.autoplay) pilot = std::make_unique<Autopilot>(cl.missions.value_or(MissionRules::Count), out);
  const auto autoplayStart = std::chrono::steady_clock::now();

  while (running) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window->Size(ww, wh);
    // The keys that drive keep to driving while the driving controls show and the game runs.
    const bool driving = layout.DriveControlsShown() && Time::TimeScale() > 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ui.ProcessEvent(e);
      bool uiTookPointer = false;
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          if (e.key.keysym.scancode == SDL_SCANCODE_F11) window->ToggleFullscreen();
          if (auto key = DeviceMapping::KeyFor(e.key.keysym.scancode)) {
            if (auto nav = DeviceMapping::NavForKey(*key, driving)) focus.Apply(*nav, layout);
          }
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (auto button = DeviceMapping::ButtonFor(e.cbutton.button)) {
            if (auto nav = DeviceMapping::NavForPad(*button)) focus.Apply(*nav, layout);
          }
          break;
        case SDL_WINDOWEVENT:
          // In the background the sound holds; the game's own pause (its menu, "Sound" off)
          // is its own business and is neither set nor lifted here.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input.ReleaseAll();
            pointer.ReleaseAll();
            if (sound) sound->SetDevicePaused(true);
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            if (sound) sound->SetDevicePaused(false);
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
          pointer.Move(UiPointer::kMouse, mouse);
          focus.Hide();
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
          uiTookPointer = e.type == SDL_MOUSEBUTTONDOWN ? pointer.Down(UiPointer::kMouse, mouse, layout)
                                                        : pointer.Up(UiPointer::kMouse, mouse, layout);
          focus.Hide();
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
          const Vector2 at{e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)};
          if (e.type == SDL_FINGERDOWN) uiTookPointer = pointer.Down(id, at, layout);
          if (e.type == SDL_FINGERMOTION) pointer.Move(id, at);
          if (e.type == SDL_FINGERUP) uiTookPointer = pointer.Up(id, at, layout);
          break;
        }
        default:
          break;
      }
      input.Feed(e, ww, wh, uiTookPointer);
    }
    if (!running) break;

    window->Size(ww, wh);
    const CanvasScaler scaler(ww, wh);
    window->DrawableSize(dw, dh);
    Camera::SetScreenSize(dw, dh);
    const Uint64 now = SDL_GetPerformanceCounter();
    if (++frames == trimAt) {
      // A scene that has loaded and settled has freed what building it took (navigation
      // tiles, merged scenery); hand that memory back instead of holding it for good.
      malloc_trim(0);
    }
    const float realDt = static_cast<float>(static_cast<double>(now - last) / frequency);
    last = now;
    clock.Add(realDt, world.DrawCalls());
    if (pilot) pilot->Frame();
    engine.Tick(screenshot ? kScreenshotFrameSeconds : std::min(realDt, kLongestFrameSeconds));
    const Uint64 ticked = SDL_GetPerformanceCounter();
    poses.Prune();
    pointer.Tick(screenshot ? kScreenshotFrameSeconds : realDt);

    world.Draw(dw, dh, GraphicsQuality::Current(), poses, engine.FixedStepFraction());
    layout.Build(engine, scaler);
    focus.Refresh(layout);
    if (nextPress < cl.press.size() && session->Elapsed() >= pressAt) {
      for (const UiItem& item : layout.Items()) {
        if (item.kind != UiItemKind::Button || item.widget->GetGameObject().Name() != cl.press[nextPress]) continue;
        if (layout.IsUncovered(item) && item.button->Press()) {
          Debug::Log("screenshot: pressed " + cl.press[nextPress]);
          ++nextPress;
          pressAt = session->Elapsed() + 1.0;
          break;
        }
      }
    }
    // A screenshot shows the screen itself, not where the X pointer happens to rest.
    const Button* hovered = screenshot || pointer.Holds(UiPointer::kMouse) ? nullptr : layout.ButtonAt(mouse);
    ui.Draw(layout, scaler, hovered, pointer.Held(), focus.Focused());
    glFinish();  // the drawing's own time, not whenever the driver gets round to it
    clock.AddParts(static_cast<double>(ticked - now) / frequency,
                   static_cast<double>(SDL_GetPerformanceCounter() - ticked) / frequency);

    if (screenshot && session->Elapsed() + 1e-9 >= screenshotAt) {
      if (!WriteScreenshot(*cl.screenshot, dw, dh, error)) {
        err << "citybus: " << error << "\n";
        exitCode = 1;
      } else {
        out << "screenshot: " << cl.screenshot->string() << " (" << dw << " x " << dh << ")" << std::endl;
      }
      break;
    }
    window->Present();
    if (session->ShouldStop()) break;
    if (pilot && (pilot->Finished() || pilot->Failed())) break;
  }
  if (pilot && !screenshot) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - autoplayStart).count();
    const std::string line = pilot->Summary(session->Elapsed(), wall);
    if (pilot->Failed()) {
      err << line << "\n";
      exitCode = 1;
    } else {
      out << line << std::endl;
    }
  }

  clock.Report(scene);
  SceneManager::Activated().RemoveListener(sceneListener);
  engine.RemoveSystem(&poses);
  return session->Close(exitCode, err);
}
