#include "render/DesktopGame.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "platform/Application.h"
#include "platform/AudioListener.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"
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
#include "render/logic/UiLayout.h"

namespace {

constexpr float kScreenshotFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f;  // a stall (a drag of the window) is not a leap in the game

struct PointerEvent {
  Vector2 position;
  bool down;
};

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

// Frame times of each scene, one summary line when the scene ends: the figures to watch on a
// slow machine.
class FrameClock {
 public:
  void Add(double seconds) { samples_.push_back(seconds); }
  void Report(const std::string& scene) {
    if (samples_.size() >= 10) {
      std::sort(samples_.begin(), samples_.end());
      auto at = [this](double q) {
        return samples_[static_cast<size_t>(q * static_cast<double>(samples_.size() - 1))] * 1000.0;
      };
      char line[160];
      std::snprintf(line, sizeof line, "render: %s: %zu frames, median %.1f ms, 99th percentile %.1f ms",
                    scene.c_str(), samples_.size(), at(0.5), at(0.99));
      Debug::Log(line);
    }
    samples_.clear();
  }

 private:
  std::vector<double> samples_;
};

}  // namespace

int DesktopGame::Run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  const bool screenshot = cl.screenshot.has_value();
  const double screenshotAt = cl.screenshotAfter.value_or(3.0);
  int exitCode = 0;
  // The session first: a usage error (an unknown scene) is reported before any window opens.
  std::unique_ptr<GameSession> session = GameSession::Open(cl, out, err, exitCode);
  if (!session) return exitCode;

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
  if (!screenshot) {
    AudioSystem::SetBackend(OpenAlAudioBackend::OpenDefaultDevice());
    Application::SetOpenLinksExternally(true);
  }

  Engine& engine = session->GetEngine();
  PoseInterpolator poses;
  engine.AddSystem(&poses);
  SdlInput input;
  UiLayout layout;
  UiClickTracker clicks;
  std::vector<PointerEvent> pointer;
  FrameClock clock;
  std::string scene = SceneManager::ActiveSceneName();
  const ListenerId sceneListener = SceneManager::Activated().AddListener([&](const std::string& next) {
    clock.Report(scene);
    scene = next;
  });
  bool pausedByFocus = false;
  bool running = true;
  Uint64 last = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  Vector2 mouse{-1, -1};

  while (running) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window->Size(ww, wh);
    pointer.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ui.ProcessEvent(e);
      input.Feed(e, ww, wh);
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) window->ToggleFullscreen();
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !pausedByFocus && !AudioListener::IsPaused()) {
            AudioListener::SetPause(true);
            pausedByFocus = true;
            input.ReleaseAll();
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && pausedByFocus) {
            // Only lift the pause this window put on; the game's own pause menu keeps its own.
            if (AudioListener::IsPaused()) AudioListener::SetPause(false);
            pausedByFocus = false;
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            pointer.push_back({mouse, e.type == SDL_MOUSEBUTTONDOWN});
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
          pointer.push_back({{e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)},
                             e.type == SDL_FINGERDOWN});
          break;
        default:
          break;
      }
    }
    if (!running) break;

    // Clicks land on what is on screen now.
    window->Size(ww, wh);
    const CanvasScaler scaler(ww, wh);
    if (!pointer.empty()) {
      layout.Build(engine, scaler);
      for (const PointerEvent& p : pointer) {
        if (p.down) {
          clicks.PointerDown(layout.ButtonAt(p.position));
        } else {
          clicks.PointerUp(layout.ButtonAt(p.position));
        }
      }
    }

    window->DrawableSize(dw, dh);
    Camera::SetScreenSize(dw, dh);
    const Uint64 now = SDL_GetPerformanceCounter();
    const float realDt = static_cast<float>(static_cast<double>(now - last) / frequency);
    last = now;
    clock.Add(realDt);
    engine.Tick(screenshot ? kScreenshotFrameSeconds : std::min(realDt, kLongestFrameSeconds));
    poses.Prune();

    world.Draw(dw, dh, GraphicsQuality::Current(), poses, engine.FixedStepFraction());
    layout.Build(engine, scaler);
    // A screenshot shows the screen itself, not where the X pointer happens to rest.
    ui.Draw(layout, scaler, screenshot ? nullptr : layout.ButtonAt(mouse), clicks.Held());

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
  }
  clock.Report(scene);
  SceneManager::Activated().RemoveListener(sceneListener);
  engine.RemoveSystem(&poses);
  return exitCode;
}
