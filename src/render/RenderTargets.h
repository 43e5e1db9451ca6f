// Where the world is drawn: straight into the window, or into an off-screen picture at the
// quality level's render scale, multisampled when the level asks and the driver can, which is
// then resolved and stretched onto the window. Needs the window's GL context current.
#pragma once

struct QualityLevelSettings;

class RenderTargets {
 public:
  RenderTargets() = default;
  RenderTargets(const RenderTargets&) = delete;
  RenderTargets& operator=(const RenderTargets&) = delete;
  ~RenderTargets();

  // Reads how many samples the driver can take.
  void Init();
  // Binds the framebuffer this frame's world goes into, for a window of `width` x `height`
  // pixels, and sets the viewport to it.
  void Begin(int width, int height, const QualityLevelSettings& quality);
  // Puts the picture onto the window (when it was drawn off-screen) and sets the window's
  // viewport back.
  void Finish();

 private:
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
  };
  static void Ensure(Target& t, int width, int height, int samples);
  static void Destroy(Target& t);

  int maxSamples_ = 0;
  Target scene_;    // drawn at the render scale, multisampled when asked
  Target resolve_;  // the multisampled picture resolved, when it also needs scaling
  // This frame's: the window's size, the picture's, its samples, and whether it is off-screen.
  int width_ = 0, height_ = 0, sw_ = 0, sh_ = 0, samples_ = 0;
  bool offscreen_ = false;
};
