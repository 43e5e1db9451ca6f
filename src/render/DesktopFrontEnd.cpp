#include "render/DesktopFrontEnd.h"

#include <SDL.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/audio/AudioSystem.h"
#include "platform/image/PngWriter.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/GraphicsQuality.h"
#include "game/PrefKeys.h"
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
#include "render/logic/WindowFit.h"

namespace {

constexpr float kScreenshotFrameSeconds = 1.0f / 60.0f;
constexpr float kLongestFrameSeconds = 0.1f;  // a stall (a drag of the window) is not a leap in the game
// A scene's first frames, where the memory peak is, draw the world through before the UI.
constexpr std::uint64_t kDrawThroughFrames = 30;
// Frames after a scene is shown when memory is handed back: once its first frames have been
// drawn (the renderer's first uploads and shader builds are done), after the frames drawn
// through, and once it has settled.
constexpr std::uint64_t kTrimAfterFrames[] = {3, kDrawThroughFrames, 240};

// The window's picture as it is now (the back buffer, before it is shown), top row first.
bool WritePicture(const std::filesystem::path& file, int width, int height, std::string& error) {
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
  // A frame's time and what the world's renderer did in it.
  void Add(double seconds, const WorldRenderer::FrameCounts& counts) {
    samples_.push_back(seconds);
    drawCalls_ += counts.drawCalls;
    hiddenObjects_ += counts.hiddenObjects;
    hiddenTriangles_ += counts.hiddenTriangles;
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
      const double frames = static_cast<double>(samples_.size());
      char line[400];
      std::snprintf(line, sizeof line,
                    "render: %s: %zu frames, median %.1f ms (game %.1f, drawing %.1f), 99th percentile %.1f ms, "
                    "%.0f draw calls a frame, resident %.0f MB at most, %.1f objects and %.0f triangles a frame "
                    "hidden behind buildings",
                    scene.c_str(), samples_.size(), at(0.5), median(game_), median(drawing_), at(0.99),
                    static_cast<double>(drawCalls_) / frames, static_cast<double>(peakBytes_) / 1048576.0,
                    static_cast<double>(hiddenObjects_) / frames, static_cast<double>(hiddenTriangles_) / frames);
      Debug::Log(line);
    }
    samples_.clear();
    game_.clear();
    drawing_.clear();
    peakBytes_ = 0;
    drawCalls_ = 0;
    hiddenObjects_ = 0;
    hiddenTriangles_ = 0;
  }

 private:
  std::vector<double> samples_, game_, drawing_;
  std::uint64_t peakBytes_ = 0;
  long long drawCalls_ = 0;
  long long hiddenObjects_ = 0, hiddenTriangles_ = 0;
};

// One saved value of the window's placement as the store holds it.
WindowFit::SavedValue SavedWindowValue(std::string_view key) {
  const PreferenceDatabase& store = PreferenceStore::Current();
  WindowFit::SavedValue v;
  v.whole = store.GetInt(key);
  v.present = v.whole.has_value() || store.GetFloat(key).has_value();
  return v;
}

WindowPlacement ChooseWindow(const GameWindow::Display& display) {
  std::string problem;
  const WindowPlacement p = WindowFit::Choose(
      SavedWindowValue(PrefKeys::WindowWidth), SavedWindowValue(PrefKeys::WindowHeight),
      SavedWindowValue(PrefKeys::WindowFullscreen), display.width, display.height, display.usableWidth,
      display.usableHeight, problem);
  if (!problem.empty()) Debug::LogError("window: " + problem);
  char line[200];
  std::snprintf(line, sizeof line, "window: opens %s at %d x %d on a display of %d x %d (%d x %d usable)",
                p.fullscreen ? "full screen" : "as a window", p.width, p.height, display.width, display.height,
                display.usableWidth, display.usableHeight);
  Debug::Log(line);
  return p;
}

void LogWindowSize(const GameWindow& window) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  window.Size(ww, wh);
  window.DrawableSize(dw, dh);
  char line[120];
  std::snprintf(line, sizeof line, "window: %d x %d, drawing %d x %d pixels", ww, wh, dw, dh);
  Debug::Log(line);
}

const char* AnchorName(Anchor a) {
  using S = Anchor::Side;
  static const char* const names[3][3] = {{"middle", "bottom", "top"},
                                          {"left", "bottom left", "top left"},
                                          {"right", "bottom right", "top right"}};
  if (a.x == S::Stretch || a.y == S::Stretch) return "stretched";
  return names[static_cast<int>(a.x)][static_cast<int>(a.y)];
}

// The widget whose anchor places `w`: itself or its nearest anchored ancestor below a
// stretched one; null when it only keeps to the middle.
const Widget* AnchorSource(const Widget& w) {
  for (const Transform* t = &w.GetTransform(); t; t = t->Parent()) {
    const Widget* up = t->GetGameObject().GetComponent<Widget>();
    if (!up) continue;
    if (up->GetAnchor() == Anchor::Fill()) return nullptr;
    if (up->GetAnchor() != Anchor::Middle()) return up;
  }
  return nullptr;
}

// `w` is `ancestor` or lies in its tree.
bool IsWithin(const Widget& w, const Widget& ancestor) {
  for (const Transform* t = &w.GetTransform(); t; t = t->Parent()) {
    if (t == &ancestor.GetTransform()) return true;
  }
  return false;
}

// Where each anchored widget that shows lies, one line each: what the screenshot checks read.
// A widget anchored with no drawing of its own (the minimap's frame) is told by its first
// drawn part.
void LogAnchoredItems(const UiLayout& layout) {
  std::vector<const Widget*> told;
  for (const UiItem& item : layout.Items()) {
    const Widget* source = AnchorSource(*item.widget);
    if (!source || std::find(told.begin(), told.end(), source) != told.end()) continue;
    const bool drawnItself = source == item.widget;
    const bool sourceDrawn = std::any_of(layout.Items().begin(), layout.Items().end(),
                                         [source](const UiItem& i) { return i.widget == source; });
    if (!drawnItself && sourceDrawn) continue;
    // Under a panel drawn over it (the pause menu), it does not show; its own parts are no cover.
    const Vector2 centre = item.rect.Center();
    const auto above = layout.Items().begin() + (&item - layout.Items().data()) + 1;
    if (std::any_of(above, layout.Items().end(), [&](const UiItem& i) {
          return i.blocksPointer && !IsWithin(*i.widget, *source) && i.rect.Contains(centre);
        })) {
      continue;
    }
    told.push_back(source);
    char line[200];
    std::snprintf(line, sizeof line, "layout: %s %s at %.0f %.0f %.0f %.0f", source->GetGameObject().Name().c_str(),
                  AnchorName(source->GetAnchor()), static_cast<double>(item.rect.x0),
                  static_cast<double>(item.rect.y0), static_cast<double>(item.rect.x1),
                  static_cast<double>(item.rect.y1));
    Debug::Log(line);
  }
}

}  // namespace

// The frame figures of the scene on show, and when to hand memory back.
struct DesktopFrontEnd::Frames {
  FrameClock clock;
  std::string scene;
  std::uint64_t count = 0;
  std::uint64_t shownAt = 0;  // the frame count when the scene was shown
};

std::unique_ptr<DesktopFrontEnd> DesktopFrontEnd::Open(Engine& engine, const Options& options, std::string& error) {
  std::unique_ptr<DesktopFrontEnd> fe(new DesktopFrontEnd());
  fe->engine_ = &engine;
  fe->options_ = options;
  fe->window_ = GameWindow::Open("City Bus", ChooseWindow, !options.screenshot, error);
  if (!fe->window_) return nullptr;
  LogWindowSize(*fe->window_);
  Debug::Log("render: " + fe->window_->Renderer());
  fe->world_ = std::make_unique<WorldRenderer>();
  fe->ui_ = std::make_unique<UiRenderer>();
  if (!fe->world_->Init(error) || !fe->ui_->Init(fe->window_->Window(), fe->window_->Context(), error)) return nullptr;
  // Screenshot runs stay silent and keep links to themselves: they are tests and tools.
  if (!options.screenshot) {
    std::unique_ptr<AudioBackend> backend = OpenAlAudioBackend::OpenDefaultDevice();
    fe->sound_ = dynamic_cast<OpenAlAudioBackend*>(backend.get());
    AudioSystem::SetDeviceMissing(fe->sound_ == nullptr);  // the null backend: nothing to hear
    AudioSystem::SetBackend(std::move(backend));
    Application::SetOpenLinksExternally(true);
  }
  Input::SetAxisMap(DeviceMapping::DesktopAxes());
  fe->poses_ = std::make_unique<PoseInterpolator>();
  engine.AddSystem(fe->poses_.get());
  fe->input_ = std::make_unique<SdlInput>();
  fe->layout_ = std::make_unique<UiLayout>();
  fe->pointer_ = std::make_unique<UiPointer>();
  fe->focus_ = std::make_unique<UiFocus>();
  fe->frames_ = std::make_unique<Frames>();
  fe->frames_->scene = SceneManager::ActiveSceneName();
  Frames* frames = fe->frames_.get();
  fe->sceneListener_ = SceneManager::Activated().AddListener([frames](const std::string& next) {
    frames->clock.Report(frames->scene);
    frames->scene = next;
    frames->shownAt = frames->count;
  });
  fe->last_ = SDL_GetPerformanceCounter();
  return fe;
}

DesktopFrontEnd::~DesktopFrontEnd() {
  if (window_ && !options_.screenshot) {
    // The next start opens the window as the player leaves it.
    const WindowPlacement p = window_->Placement();
    PreferenceStore::Batch batch;
    PreferenceStore::SetInt(PrefKeys::WindowWidth, p.width);
    PreferenceStore::SetInt(PrefKeys::WindowHeight, p.height);
    PreferenceStore::SetInt(PrefKeys::WindowFullscreen, p.fullscreen ? 1 : 0);
  }
  if (frames_) {
    frames_->clock.Report(frames_->scene);
    SceneManager::Activated().RemoveListener(sceneListener_);
  }
  if (poses_ && engine_) engine_->RemoveSystem(poses_.get());
}

bool DesktopFrontEnd::PollInput() {
  int ww = 0, wh = 0;
  window_->Size(ww, wh);
  // The keys that drive keep to driving while the driving controls show and the game runs.
  const bool driving = layout_->DriveControlsShown() && Time::TimeScale() > 0;
  Vector2 mouse{mouseX_, mouseY_};
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ui_->ProcessEvent(e);
    bool uiTookPointer = false;
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) window_->ToggleFullscreen();
        if (auto nav = SdlInput::NavOf(e, driving)) focus_->Apply(*nav, *layout_);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (auto nav = SdlInput::NavOf(e, driving)) focus_->Apply(*nav, *layout_);
        break;
      case SDL_WINDOWEVENT:
        window_->OnWindowEvent(e.window);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // The next frame lays the UI out and draws the world for the new size; the pointer
          // of the old one means nothing there.
          window_->Size(ww, wh);
          LogWindowSize(*window_);
          pointer_->ReleaseAll();
        }
        // In the background the sound holds; the game's own pause (its menu, "Sound" off)
        // is its own business and is neither set nor lifted here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          input_->ReleaseAll();
          pointer_->ReleaseAll();
          if (sound_) sound_->SetDevicePaused(true);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          if (sound_) sound_->SetDevicePaused(false);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        mouse = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        if (ScrollView* view = dragView_.Get()) {
          // The list follows the pointer; once it has moved a little the press is a drag, no click.
          const float dy = mouse.y - dragY_;
          dragY_ = mouse.y;
          dragTravel_ += std::abs(dy);
          view->Scroll(-dy / CanvasScaler(ww, wh).Scale());
          if (dragTravel_ > kDragSlop) pointer_->ReleaseAll();
        }
        pointer_->Move(UiPointer::kMouse, mouse);
        focus_->Hide();
        break;
      case SDL_MOUSEWHEEL:
        if (ScrollView* view = layout_->ScrollViewAt(mouse)) view->Scroll(-e.wheel.preciseY * view->wheelPixels);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouse = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        dragView_ = e.type == SDL_MOUSEBUTTONDOWN ? layout_->ScrollViewAt(mouse) : nullptr;
        dragY_ = mouse.y;
        dragTravel_ = 0;
        uiTookPointer = e.type == SDL_MOUSEBUTTONDOWN ? pointer_->Down(UiPointer::kMouse, mouse, *layout_)
                                                      : pointer_->Up(UiPointer::kMouse, mouse, *layout_);
        focus_->Hide();
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
        const Vector2 at{e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)};
        if (e.type == SDL_FINGERDOWN) uiTookPointer = pointer_->Down(id, at, *layout_);
        if (e.type == SDL_FINGERMOTION) pointer_->Move(id, at);
        if (e.type == SDL_FINGERUP) uiTookPointer = pointer_->Up(id, at, *layout_);
        break;
      }
      default:
        break;
    }
    input_->Feed(e, ww, wh, uiTookPointer);
  }
  mouseX_ = mouse.x;
  mouseY_ = mouse.y;
  if (!open) return false;
  int dw = 0, dh = 0;
  window_->DrawableSize(dw, dh);
  Camera::SetScreenSize(dw, dh);
  ++frames_->count;
  if (std::find(std::begin(kTrimAfterFrames), std::end(kTrimAfterFrames), frames_->count - frames_->shownAt) !=
      std::end(kTrimAfterFrames)) {
    // A scene that has loaded and settled has freed what building it took (navigation
    // tiles, merged scenery); hand that memory back instead of holding it for good.
    malloc_trim(0);
  }
  return true;
}

float DesktopFrontEnd::FrameSeconds() {
  const Uint64 now = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const float realDt = static_cast<float>(static_cast<double>(now - last_) / frequency);
  last_ = now;
  realDt_ = realDt;
  frames_->clock.Add(realDt, world_->LastFrame());
  return options_.screenshot ? kScreenshotFrameSeconds : std::min(realDt, kLongestFrameSeconds);
}

void DesktopFrontEnd::Draw() {
  ticked_ = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  int ww = 0, wh = 0, dw = 0, dh = 0;
  window_->Size(ww, wh);
  window_->DrawableSize(dw, dh);
  const CanvasScaler scaler(ww, wh);
  poses_->Prune();
  pointer_->Tick(options_.screenshot ? kScreenshotFrameSeconds : realDt_);
  world_->Draw(dw, dh, GraphicsQuality::Current(), *poses_, engine_->FixedStepFraction());
  // In a scene's first frames the world is drawn through before the UI is queued: a software
  // renderer then holds the work of one of them at a time, not both (about 18 MB less at the
  // start of a drive at level 3). Later frames queue both and wait once: the extra wait cost
  // about 1.5 ms a frame at level 0.
  if (frames_->count - frames_->shownAt <= kDrawThroughFrames) glFinish();
  layout_->Build(*engine_, scaler);
  focus_->Refresh(*layout_);
  // A screenshot shows the screen itself, not where the X pointer happens to rest.
  const Vector2 mouse{mouseX_, mouseY_};
  const Button* hovered =
      options_.screenshot || pointer_->Holds(UiPointer::kMouse) ? nullptr : layout_->ButtonAt(mouse);
  ui_->Draw(*layout_, scaler, hovered, pointer_->Held(), focus_->Focused());
  glFinish();  // the drawing's own time, not whenever the driver gets round to it
  const Uint64 drawn = SDL_GetPerformanceCounter();
  frames_->clock.AddParts(static_cast<double>(ticked_ - last_) / frequency,
                          static_cast<double>(drawn - ticked_) / frequency);
}

bool DesktopFrontEnd::Press(const std::string& name) {
  for (const UiItem& item : layout_->Items()) {
    if (item.kind != UiItemKind::Button || item.widget->GetGameObject().Name() != name) continue;
    if (layout_->IsUncovered(item) && item.button->Press()) {
      Debug::Log("screenshot: pressed " + name);
      return true;
    }
  }
  return false;
}

bool DesktopFrontEnd::WriteScreenshot(const std::filesystem::path& file, std::string& error, int& width,
                                      int& height) {
  window_->DrawableSize(width, height);
  LogAnchoredItems(*layout_);
  return WritePicture(file, width, height, error);
}

void DesktopFrontEnd::Present() { window_->Present(); }
