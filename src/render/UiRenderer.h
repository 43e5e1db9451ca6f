// Draws the UI model with Dear ImGui's draw lists: panels, texts, buttons, images (sprite
// textures, horizontal and radial fills), sliders and sketches, from the frame's UiLayout. Text uses
// DejaVu Sans Bold baked at a few sizes, so titles stay crisp from 18 to 180 reference pixels.
// The lists are drawn by the UI's own two small programs, not ImGui's: the glyph atlas stays one
// channel on the GPU and is read as coverage without a swizzle, which a software renderer samples
// far faster than a swizzled texture, and nothing of the GL state is read back each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

struct ImDrawData;
struct ImFont;
struct SDL_Window;
struct Texture2D;
struct ScreenRect;
class Button;
class CanvasScaler;
class Compass;
class DriveControl;
class Image;
class Sketch;
class Text;
class UiLayout;
union SDL_Event;

class UiRenderer {
 public:
  // Needs the window's GL context current. False with `error` when ImGui cannot start.
  bool Init(SDL_Window* window, void* glContext, std::string& error);
  ~UiRenderer();

  // Lets ImGui see window events (its own idea of the mouse and the window size).
  void ProcessEvent(const SDL_Event& event);
  // Draws the layout over whatever the window holds. `hovered`, `held` and `focused` are the
  // buttons under the pointer, pressed down now and holding the keyboard's focus; any may be
  // null.
  void Draw(const UiLayout& layout, const CanvasScaler& scaler, const Button* hovered, const Button* held,
            const Button* focused);

 private:
  struct GpuTexture {
    std::weak_ptr<const Texture2D> source;
    unsigned id = 0;
  };
  ImFont* FontFor(float pixels) const;
  void DrawText(const Text& t, const ScreenRect& r, float scale);
  void DrawImage(const Image& img, const ScreenRect& r, float scale);
  void DrawDriveControl(const DriveControl& c, const ScreenRect& r, float scale);
  void DrawCompass(Compass& compass, const ScreenRect& r, float scale);
  void DrawSketch(const Sketch& sketch, const ScreenRect& r, float scale);
  // One line of text centred on `centre`, `pixels` high.
  void Label(const char* text, Vector2 centre, float pixels, unsigned color);
  void* TextureFor(const std::shared_ptr<const Texture2D>& texture);
  void PruneTextures();
  // The glyph atlas baked as one channel, uploaded once; its pixels in memory are let go.
  bool UploadAtlas(std::string& error);
  bool BuildPrograms(std::string& error);
  // Draws ImGui's lists of this frame into the window's framebuffer.
  void Render(const ImDrawData& data);

  bool started_ = false;
  bool sdlBackend_ = false;
  // One program for the glyph atlas (its one channel is coverage), one for RGBA sprites.
  struct Program {
    unsigned id = 0;
    int scale = -1, texture = -1;
  };
  Program atlasProgram_, spriteProgram_;
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  std::vector<std::pair<float, ImFont*>> fonts_;  // baked size in pixels, ascending
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
  struct TextLine {
    const char* begin;
    const char* end;
    float width;  // pixels
  };
  std::vector<Vector2> fill_;         // reused for fill polygons
  std::vector<TextLine> textLines_;   // reused for text layout
  std::vector<Vector2> sketchPath_;    // reused for a sketch's lines and polygons
  std::uint64_t frame_ = 0;
  unsigned fontTexture_ = 0;  // the glyph atlas, one channel
};
