/*
 * Draws the laid-out UI through Dear ImGui. Draw walks the layout's items in order, recording
 * shapes, sprites and text into ImGui's background draw list, and Render then replays the finished
 * commands with GL programs built here. Two programs share one vertex layout, and a command's
 * texture decides between them: the font atlas or a sprite. Init must succeed before the first
 * Draw, since it makes the ImGui context, the fonts, the programs and the atlas. Lengths in canvas
 * units are multiplied by the scaler's factor on their way to pixels.
 */
#include "render/UiRenderer.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/Image.h"
#include "platform/Sketch.h"
#include "platform/Slider.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "platform/Widget.h"
#include "platform/compass/Compass.h"
#include "platform/input/Input.h"
#include "platform/vehicle/OnScreenControls.h"
#include "render/GlHeaders.h"
#include "render/GlProgram.h"
#include "render/logic/CanvasScaler.h"
#include "render/logic/ImageFill.h"
#include "render/logic/UiLayout.h"

namespace {

// The fonts Debian's fonts-dejavu-core installs; the first one found is used.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// Baked sizes, pixels. Text is drawn from the nearest larger one, scaled down.
const float kFontSizes[] = {18, 36, 72, 144};

// Channels are clamped before they become bytes, so a colour outside 0..1 cannot spill into its
// neighbour's bits. 0.5 becomes 128. The alpha scale fades a colour without a changed copy of it.
ImU32 ToImColor(Color c, float alphaScale = 1.0f) {
  auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

// Moves each channel a share of the way to white or black: 0.4 lightened by 0.15 is 0.4 + 0.6 *
// 0.15 = 0.49, and 0.5 darkened by 0.18 is 0.41. Alpha is kept.
Color Shade(Color c, float amount) {
  // amount > 0 lightens toward white, < 0 darkens toward black.
  auto f = [amount](float v) { return amount >= 0 ? v + (1 - v) * amount : v * (1 + amount); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

ImVec2 V(Vector2 v) { return {v.x, v.y}; }

// ImGui's vertices (pixels from the top left, atlas or sprite coordinates, colour) to the window.
const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;  // 2 / the display's size in pixels
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x * uScale.x - 1.0, 1.0 - aPosition.y * uScale.y, 0.0, 1.0);
}
)";

// The atlas holds coverage alone; its white texel makes shapes solid.
const char* kUiAtlasFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); }
)";

// A sprite brings its own colours and alpha; the vertex colour tints them, and white leaves them
// as they are.
const char* kUiSpriteFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace

// Stops at the first program that fails, with the reason in the error. Whatever was made by then
// stays in the members, where the destructor finds it.
bool UiRenderer::BuildPrograms(std::string& error) {
  for (auto [program, fragment] : {std::pair{&atlasProgram_, kUiAtlasFragmentShader}, std::pair{&spriteProgram_, kUiSpriteFragmentShader}}) {
    program->id = LinkGlProgram(kUiVertexShader, fragment, "UI", error);
    if (!program->id) return false;
    program->scale = glGetUniformLocation(program->id, "uScale");
    program->texture = glGetUniformLocation(program->id, "uTexture");
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Recorded in the vertex array, so Render gets the index buffer back by binding the array alone.
  // The vertex buffer is not part of that state and Render binds it again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // The four colour bytes arrive in the shader as 0..1, since the attribute is normalised.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  return true;
}

// Bakes the fonts added so far into one texture, so it must run after Init has added them all.
bool UiRenderer::UploadAtlas(std::string& error) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels || width <= 0 || height <= 0) {
    error = "the UI's fonts cannot be baked";
    return false;
  }
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are one byte a texel and follow each other without gaps. With GL's default alignment of
  // four, an atlas whose width is not a multiple of four would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // ImGui puts this id into the commands that draw text and plain shapes; Render compares it with
  // the atlas texture to pick the program.
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));
  atlas.ClearTexData();  // a software renderer keeps its own copy in memory
  return true;
}

// Plays back one frame's command lists. Positions are in display units while the viewport and the
// scissor are in framebuffer pixels: a display of 1280 x 720 with a framebuffer scale of 2 is
// drawn into 2560 x 1440.
void UiRenderer::Render(const ImDrawData& data) {
  const int fbWidth = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
  const int fbHeight = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
  // A window without area ends here, before the divisions by the display's size below.
  if (fbWidth <= 0 || fbHeight <= 0 || data.TotalVtxCount == 0) return;
  glViewport(0, 0, fbWidth, fbHeight);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Shapes and text are flat and may wind either way, and they cover each other by order alone, so
  // culling and the depth test have to be off.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glActiveTexture(GL_TEXTURE0);
  for (const Program* p : {&atlasProgram_, &spriteProgram_}) {
    glUseProgram(p->id);
    // Maps the display to -1..1: on a display 1280 wide, x = 640 gives 640 * 2 / 1280 - 1 = 0, the
    // middle. The shader turns y round, as ImGui counts it downward.
    glUniform2f(p->scale, 2.0f / data.DisplaySize.x, 2.0f / data.DisplaySize.y);
    glUniform1i(p->texture, 0);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The program and texture in use carry over from one list to the next, so GL is told only of
  // changes. Zero stands for no texture bound yet.
  const Program* current = nullptr;
  unsigned bound = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 list.VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;  // the UI sets no callbacks
      // The clip rectangle in framebuffer pixels, from the bottom left.
      const ImVec2 off = data.DisplayPos, sc = data.FramebufferScale;
      // Cut to the framebuffer, because a clip rectangle may reach past the window and a scissor
      // box must not have a negative size. What is left empty is skipped.
      const float x0 = std::max((cmd.ClipRect.x - off.x) * sc.x, 0.0f), y0 = std::max((cmd.ClipRect.y - off.y) * sc.y, 0.0f);
      const float x1 = std::min((cmd.ClipRect.z - off.x) * sc.x, static_cast<float>(fbWidth));
      const float y1 = std::min((cmd.ClipRect.w - off.y) * sc.y, static_cast<float>(fbHeight));
      if (x1 <= x0 || y1 <= y0) continue;
      // GL counts the scissor from the bottom: in a framebuffer 720 high, a rectangle whose lower
      // edge is 200 from the top starts at 520.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(fbHeight) - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      const auto texture = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()));
      const Program* program = texture == fontTexture_ ? &atlasProgram_ : &spriteProgram_;
      if (program != current) glUseProgram((current = program)->id);
      if (texture != bound) glBindTexture(GL_TEXTURE_2D, bound = texture);
      // The vertex offset is added to each index, which lets 16-bit indices reach lists of more
      // than 65536 vertices.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)),
                               static_cast<GLint>(cmd.VtxOffset));
    }
  }
  // The world's drawing next frame starts from the state it expects.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

// The order matters: the context comes first, then the fonts, then the SDL backend, and the atlas
// last, once the fonts are known. The two flags record how far it got, so the destructor shuts
// down only what was started, also after a failure.
bool UiRenderer::Init(SDL_Window* window, void* glContext, std::string& error) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  started_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's own is saved
  io.LogFilename = nullptr;

  std::string fontFile;
  for (const char* f : kFontFiles) {
    if (std::filesystem::exists(f)) {
      fontFile = f;
      break;
    }
  }
  if (fontFile.empty()) {
    Debug::LogError("render: no DejaVu font found (install fonts-dejavu-core); texts use the small built-in font");
    // Every path leaves at least one font in the list, which FontFor relies on when it takes the
    // last one.
    fonts_.emplace_back(13.0f, io.Fonts->AddFontDefault());
  } else {
    // Added from small to large, the order in which FontFor searches them.
    for (float size : kFontSizes) {
      ImFontConfig config;
      // Large sizes need no oversampling; it would only grow the atlas.
      config.OversampleH = size <= 36 ? 2 : 1;
      config.OversampleV = 1;
      config.PixelSnapH = size <= 36;
      ImFont* font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), size, &config, io.Fonts->GetGlyphRangesDefault());
      // A size that cannot be loaded is left out, and the others still serve.
      if (font) fonts_.emplace_back(size, font);
    }
    if (fonts_.empty()) {
      Debug::LogError("render: cannot read the font " + fontFile + "; texts use the small built-in font");
      fonts_.emplace_back(13.0f, io.Fonts->AddFontDefault());
    }
  }

  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    error = "the UI cannot attach to the window";
    return false;
  }
  sdlBackend_ = true;
  io.BackendRendererName = "citybus";
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // large lists keep 16-bit indices
  // The atlas is uploaded only once the programs are built, so the error tells of the first step
  // that failed.
  return BuildPrograms(error) && UploadAtlas(error);
}

// Deletes GL objects, so the window's context must still be current. The SDL backend is shut down
// before the ImGui context, which it still uses while shutting down.
UiRenderer::~UiRenderer() {
  for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  for (const Program* p : {&atlasProgram_, &spriteProgram_}) {
    if (p->id) glDeleteProgram(p->id);
  }
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (unsigned b : {vbo_, ebo_}) {
    if (b) glDeleteBuffers(1, &b);
  }
  if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
  if (started_) ImGui::DestroyContext();
}

void UiRenderer::ProcessEvent(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

// Takes the first baked size of at least nine tenths of the one asked, so a font is enlarged only
// slightly: 19 pixels uses the 18 font, 30 uses 36. Above the largest, 200 say, the 144 font is
// stretched.
ImFont* UiRenderer::FontFor(float pixels) const {
  for (const auto& [size, font] : fonts_) {
    if (size >= pixels * 0.9f) return font;
  }
  return fonts_.back().second;
}

// Gives the texture as ImGui's id, uploading it on first use. Null for a missing texture, one
// without area, or one whose bytes are not exactly width * height * 4; DrawImage then draws a
// plain shape instead.
void* UiRenderer::TextureFor(const std::shared_ptr<const Texture2D>& texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0 ||
      texture->rgba.size() != static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4) {
    return nullptr;
  }
  GpuTexture& g = textures_[texture.get()];
  // The address alone is not enough: another texture may later sit where a freed one was, so the
  // weak pointer must still lead to this one.
  if (g.id && g.source.lock() == texture) return reinterpret_cast<void*>(static_cast<std::uintptr_t>(g.id));
  // An entry left from a freed texture keeps its GL name, and the new picture is loaded over the
  // old.
  if (!g.id) glGenTextures(1, &g.id);
  g.source = texture;
  glBindTexture(GL_TEXTURE_2D, g.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(g.id));
}

// Draw calls this before it records anything, so no command of the frame names a texture deleted
// here.
void UiRenderer::PruneTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// One line, not wrapped, centred on the point. The corner is rounded to whole pixels so the glyphs
// are not blurred between two.
void UiRenderer::Label(const char* text, Vector2 centre, float pixels, unsigned color) {
  ImFont* font = FontFor(pixels);
  const ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, 0, text);
  ImGui::GetBackgroundDrawList()->AddText(font, pixels,
                                          ImVec2(std::round(centre.x - size.x * 0.5f), std::round(centre.y - size.y * 0.5f)),
                                          color, text);
}

// Takes one of four ways: a ring for a radial fill without a usable sprite, a textured polygon for
// a sprite, a rounded rectangle for a plain full image, and a plain polygon for a partly filled
// one.
void UiRenderer::DrawImage(const Image& img, const ScreenRect& r, float s) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const ImVec2 a(r.x0, r.y0), b(r.x1, r.y1);
  if (img.color.a <= 0 || img.FillAmount() <= 0) return;
  void* tex = img.sprite ? TextureFor(img.sprite->texture) : nullptr;
  if (!tex && img.fill == ImageFill::Radial) {
    // A radial fill with no sprite is a ring: a faint track and the filled arc over it.
    const Vector2 c = r.Center();
    // ImGui strokes to both sides of the radius, so half the thickness is taken off to stay in the
    // box: a side of 100 gives a stroke of 16 at radius 42, whose outer edge is at 50.
    const float thickness = std::min(r.Width(), r.Height()) * 0.16f;
    const float radius = std::min(r.Width(), r.Height()) * 0.5f - thickness * 0.5f;
    const int segments = std::max(24, static_cast<int>(radius * 0.5f));
    dl->AddCircle(V(c), radius, ToImColor(img.color, 0.22f), segments, thickness);
    // Starts at twelve o'clock. Screen y grows downward, so growing angles run clockwise, and a
    // fill of 0.25 ends at three o'clock.
    const float start = -Mathf::Pi * 0.5f;
    dl->PathArcTo(V(c), radius, start, start + 2.0f * Mathf::Pi * img.FillAmount(), segments);
    dl->PathStroke(ToImColor(img.color), 0, thickness);
    return;
  }
  // The corners come as shares of the box, 0 to 1 each way; below they are stretched to the
  // rectangle, and for a sprite they double as its texture coordinates.
  ImageFillPolygon(img.fill, img.FillAmount(), fill_);
  if (tex) {
    const ImU32 col = ToImColor(img.color);
    dl->PushTextureID(tex);
    const int n = static_cast<int>(fill_.size());
    // A fan over n corners has n - 2 triangles: five corners take 9 indices. The loops below must
    // write exactly as many vertices and indices as are reserved here.
    dl->PrimReserve((n - 2) * 3, n);
    // Read after the reserve, which may start a new vertex offset and set the running index back
    // to zero.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (const Vector2& p : fill_) {
      dl->PrimWriteVtx(ImVec2(r.x0 + p.x * r.Width(), r.y0 + p.y * r.Height()), ImVec2(p.x, p.y), col);
    }
    // All the triangles share the first corner, so the polygon has to be one that can be fanned
    // out from there.
    for (int i = 1; i + 1 < n; ++i) {
      dl->PrimWriteIdx(base);
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
      dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    dl->PopTextureID();
  } else if (img.fill == ImageFill::Simple || img.FillAmount() >= 1) {
    // Square plain images are dots and discs; others are soft-cornered tiles.
    const float side = std::min(r.Width(), r.Height());
    // Half a pixel of difference still counts as square, so a layout that does not land on whole
    // pixels keeps its discs round.
    const bool round = std::fabs(r.Width() - r.Height()) < 0.5f;
    dl->AddRectFilled(a, b, ToImColor(img.color), round ? side * 0.5f : std::min(side * 0.2f, 10.0f * s));
  } else {
    for (Vector2& p : fill_) p = {r.x0 + p.x * r.Width(), r.y0 + p.y * r.Height()};
    // The cast relies on Vector2 having the layout of ImVec2: two floats, x before y. DrawSketch
    // relies on it too.
    dl->AddConvexPolyFilled(reinterpret_cast<const ImVec2*>(fill_.data()), static_cast<int>(fill_.size()),
                            ToImColor(img.color));
  }
}

// Works in three steps: find a size at which the widest word fits, cut the text into lines, then
// place the lines as a block centred on the box's height. The lines point into the text itself, so
// it must not change before they are drawn.
void UiRenderer::DrawText(const Text& t, const ScreenRect& r, float s) {
  if (t.text.empty() || t.color.a <= 0) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  float px = std::max(t.fontSize * s, 1.0f);
  ImFont* font = FontFor(px);
  // A word wider than its box is not broken: the text shrinks until the widest word fits
  // (down to half its size), as a label on a narrow button should.
  auto widestWord = [&t](ImFont* f, float pixels) {
    float widest = 0;
    for (const char* w = t.text.data(); w < t.text.data() + t.text.size();) {
      const char* e = w;
      while (e < t.text.data() + t.text.size() && *e != ' ' && *e != '\n') ++e;
      // Two separators in a row leave an empty word, which is not measured.
      if (e > w) widest = std::max(widest, f->CalcTextSizeA(pixels, FLT_MAX, 0, w, e).x);
      w = e + 1;
    }
    return widest;
  };
  // Half of the size first asked for, not of the size after the first pass, so two passes together
  // cannot go below it.
  const float least = px * 0.5f;
  // Twice: the smaller size may come from another baked font, a little wider than the first
  // measure said (a small window's labels would break a letter off their last word).
  for (int pass = 0; pass < 2 && r.Width() > 0; ++pass) {
    const float widest = widestWord(font, px);
    if (widest <= r.Width()) break;
    // The factor 0.98 leaves a little room for rounding. A word 140 wide at 30 pixels in a box of
    // 100 gives 30 * 100 / 140 * 0.98 = 21, above the least of 15.
    px = std::max(px * r.Width() / widest * 0.98f, least);
    font = FontFor(px);
  }
  // Never narrower than the text size, so a box without width still gets a usable line length.
  const float wrap = std::max(r.Width(), px);
  // Lay out line by line so each line can be aligned on its own.
  textLines_.clear();
  const char* p = t.text.data();
  const char* const end = p + t.text.size();
  for (;;) {
    // Gives the end of the text when no line break is left, and that ends the outer loop after
    // this paragraph.
    const char* nl = std::find(p, end, '\n');
    const char* q = p;
    // Runs at least once, so an empty paragraph still adds a line and keeps its height. A text
    // that ends in a line break therefore has an empty last line.
    do {
      // The scale is relative to the baked size: text of 27 pixels from the 36 font is measured at
      // 0.75.
      const char* cut = font->CalcWordWrapPositionA(px / font->FontSize, q, nl, wrap);
      // Without this step a cut that does not advance would repeat the loop for ever.
      if (cut == q) cut = std::min(nl, q + 1);  // a word wider than the box: take a letter
      const char* lineEnd = cut;
      while (lineEnd > q && lineEnd[-1] == ' ') --lineEnd;
      // Measured without the trailing spaces, which would otherwise push centred and right-aligned
      // lines to the left.
      textLines_.push_back({q, lineEnd, font->CalcTextSizeA(px, FLT_MAX, 0, q, lineEnd).x});
      q = cut;
      while (q < nl && *q == ' ') ++q;
    } while (q < nl);
    if (nl == end) break;
    p = nl + 1;
  }
  const float lineHeight = px * 1.12f;
  // Three lines at 50 pixels are 56 apart, a block of 168: the first starts 84 above the middle,
  // plus 3, half of the spare 6, so the glyphs sit centred within their lines.
  float y = r.Center().y - lineHeight * static_cast<float>(textLines_.size()) * 0.5f + (lineHeight - px) * 0.5f;
  const ImU32 col = ToImColor(t.color);
  for (const TextLine& line : textLines_) {
    // Left alignment is what remains when neither case below applies.
    float x = r.x0;
    if (t.align == TextAlign::Center) x = r.Center().x - line.width * 0.5f;
    if (t.align == TextAlign::Right) x = r.x1 - line.width;
    if (line.end > line.begin) dl->AddText(font, px, ImVec2(std::round(x), std::round(y)), col, line.begin, line.end);
    y += lineHeight;
  }
}

// Draws one on-screen driving control by its kind. It only reads the control and the input axes;
// nothing here changes what the bus is told.
void UiRenderer::DrawDriveControl(const DriveControl& c, const ScreenRect& r, float s) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  using K = DriveControl::Kind;
  const Vector2 mid = r.Center();
  const float radius = std::min(r.Width(), r.Height()) * 0.5f;
  // Keys and pads light the pedals and turn buttons they stand for, so the player sees what
  // the bus is told.
  const float pedal = Input::GetAxisRaw(AxisNames::Vertical), turn = Input::GetAxisRaw(AxisNames::Horizontal);
  // A touch lights any kind, while an axis must pass half its travel: a steering axis of -0.6
  // lights the left button, and exactly -0.5 does not. Wheel and stick ask for held alone where
  // they show a grip.
  const bool down = c.held || (c.kind == K::Gas && pedal > 0.5f) || (c.kind == K::Brake && pedal < -0.5f) ||
                    (c.kind == K::Left && turn < -0.5f) || (c.kind == K::Right && turn > 0.5f);
  const ImU32 base = down ? IM_COL32(255, 255, 255, 110) : IM_COL32(18, 22, 30, 120);
  const ImU32 line = IM_COL32(255, 255, 255, down ? 255 : 200);
  const float stroke = std::max(2.0f, 4.0f * s);
  switch (c.kind) {
    case K::Gas:
    case K::Brake: {
      // A pedal: a tall plate with treads, green for go, red for stop; pressed, it sinks.
      const bool gas = c.kind == K::Gas;
      const Color tone = gas ? Color{0.25f, 0.75f, 0.35f, 1} : Color{0.9f, 0.28f, 0.22f, 1};
      // Only the top edge moves down; the bottom stays, so the pressed plate looks shorter.
      const float sink = down ? 6.0f * s : 0.0f;
      const ImVec2 a(r.x0, r.y0 + sink), b(r.x1, r.y1);
      const float rounding = 18.0f * s;
      // The shadow is drawn first, eight units lower, so the plate covers all but its lower edge.
      dl->AddRectFilled(ImVec2(a.x, a.y + 8 * s), ImVec2(b.x, b.y + 8 * s), IM_COL32(0, 0, 0, 90), rounding);
      dl->AddRectFilled(a, b, ToImColor(down ? Shade(tone, -0.25f) : tone, 0.85f), rounding);
      const float inset = r.Width() * 0.2f;
      for (int i = 1; i <= 4; ++i) {
        // The treads lie at 20, 35, 50 and 65 percent of the plate's height, which leaves the foot
        // free for the label.
        const float y = a.y + (b.y - a.y) * (0.2f + 0.15f * static_cast<float>(i - 1));
        dl->AddLine(ImVec2(a.x + inset, y), ImVec2(b.x - inset, y), IM_COL32(0, 0, 0, 70), 5.0f * s);
      }
      dl->AddRect(a, b, line, rounding, 0, stroke);
      Label(gas ? "GAS" : "BRAKE", {mid.x, b.y - 28.0f * s}, 30.0f * s, IM_COL32(255, 255, 255, 240));
      break;
    }
    case K::Left:
    case K::Right: {
      dl->AddCircleFilled(V(mid), radius, base, 40);
      // Drawn half a stroke inside, so the outline does not reach past the filled disc.
      dl->AddCircle(V(mid), radius - stroke * 0.5f, line, 40, stroke);
      // The sign mirrors the triangle: the tip lies on the side the button turns to and the base
      // on the other.
      const float d = c.kind == K::Left ? -1.0f : 1.0f, k = radius * 0.45f;
      dl->AddTriangleFilled(ImVec2(mid.x + d * k, mid.y), ImVec2(mid.x - d * k * 0.6f, mid.y - k),
                            ImVec2(mid.x - d * k * 0.6f, mid.y + k), line);
      break;
    }
    case K::Wheel: {
      // The rim, three spokes and a mark at the top that shows how far it is turned.
      const float turn = std::clamp(c.value.x, -1.0f, 1.0f) * DriveControl::kWheelLockDegrees * Mathf::Deg2Rad;
      const float rim = radius * 0.14f;
      dl->AddCircleFilled(V(mid), radius, IM_COL32(18, 22, 30, 70), 48);
      dl->AddCircle(V(mid), radius - rim * 0.5f, c.held ? IM_COL32(250, 250, 250, 235) : IM_COL32(40, 44, 52, 230), 48, rim);
      // At 90, 210 and -30 degrees, the spokes stand a third of a turn apart.
      for (float spoke : {0.5f * Mathf::Pi, Mathf::Pi * 7.0f / 6.0f, -Mathf::Pi / 6.0f}) {
        // Screen angles clockwise from three o'clock; the spokes point down and to the sides.
        const float a = spoke + turn;
        dl->AddLine(V(mid), ImVec2(mid.x + std::cos(a) * (radius - rim), mid.y + std::sin(a) * (radius - rim)),
                    IM_COL32(40, 44, 52, 230), rim * 0.8f);
      }
      dl->AddCircleFilled(V(mid), radius * 0.2f, IM_COL32(40, 44, 52, 240), 24);
      // A quarter turn back from three o'clock is the top. A positive value adds to the angle and
      // carries the mark clockwise, together with the spokes.
      const float top = -0.5f * Mathf::Pi + turn;
      dl->AddCircleFilled(ImVec2(mid.x + std::cos(top) * (radius - rim * 0.5f), mid.y + std::sin(top) * (radius - rim * 0.5f)),
                          rim * 0.6f, IM_COL32(250, 190, 40, 255), 16);
      break;
    }
    case K::Stick: {
      dl->AddCircleFilled(V(mid), radius, base, 48);
      dl->AddCircle(V(mid), radius - stroke * 0.5f, line, 48, stroke);
      for (int i = 0; i < 4; ++i) {
        // Small arrowheads at the four edges.
        const float a = static_cast<float>(i) * 0.5f * Mathf::Pi;
        // The second vector is the first turned by a quarter, and gives each arrowhead its width
        // whichever way it points.
        const Vector2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
        const Vector2 tip = mid + dir * (radius * 0.86f), back = mid + dir * (radius * 0.72f);
        dl->AddTriangleFilled(V(tip), V(back + side * (radius * 0.1f)), V(back - side * (radius * 0.1f)),
                              IM_COL32(255, 255, 255, 150));
      }
      const Vector2 v{std::clamp(c.value.x, -1.0f, 1.0f), std::clamp(c.value.y, -1.0f, 1.0f)};
      // The value counts y upward and the screen downward, hence the minus. A value of (0, 1) puts
      // the knob 0.55 of the radius above the middle.
      const Vector2 knob = mid + Vector2(v.x, -v.y) * (radius * 0.55f);
      dl->AddCircleFilled(V(knob), radius * 0.38f, c.held ? IM_COL32(255, 255, 255, 240) : IM_COL32(230, 232, 236, 200), 32);
      break;
    }
    case K::TiltHint: {
      // A phone turned as far as the steering is: the arrow keys tilt it on a desktop.
      const float tilt = std::clamp(Input::GetAxis(AxisNames::Horizontal), -1.0f, 1.0f) * 25.0f * Mathf::Deg2Rad;
      const float hw = r.Height() * 0.9f, hh = r.Height() * 0.42f;
      // The phone's own axes, turned with it: along its length and across it. Without tilt they
      // are (1, 0) and (0, 1), and the corners below form an upright rectangle.
      const Vector2 ax{std::cos(tilt), std::sin(tilt)}, ay{-std::sin(tilt), std::cos(tilt)};
      const Vector2 phone = {mid.x - r.Width() * 0.22f, mid.y};
      const Vector2 corners[] = {phone - ax * hw - ay * hh, phone + ax * hw - ay * hh, phone + ax * hw + ay * hh,
                                 phone - ax * hw + ay * hh};
      dl->AddQuadFilled(V(corners[0]), V(corners[1]), V(corners[2]), V(corners[3]), base);
      dl->AddQuad(V(corners[0]), V(corners[1]), V(corners[2]), V(corners[3]), line, stroke);
      Label("TILT", {mid.x + r.Width() * 0.28f, mid.y - r.Height() * 0.18f}, 28.0f * s, line);
      Label("<   >", {mid.x + r.Width() * 0.28f, mid.y + r.Height() * 0.2f}, 28.0f * s, line);
      break;
    }
  }
}

// Draws from the outside in and stops early when there is less to show: without a camera only the
// dial, without a target no arrow and no distance.
void UiRenderer::DrawCompass(Compass& compass, const ScreenRect& r, float s) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  compass.Refresh();  // the camera moved after the compass's own LateUpdate
  const CompassReading& reading = compass.Reading();
  const Vector2 mid = r.Center();
  const float radius = std::min(r.Width(), r.Height()) * 0.5f;
  dl->AddCircleFilled(V(mid), radius, IM_COL32(12, 16, 22, 170), 48);
  dl->AddCircle(V(mid), radius - 2.0f * s, IM_COL32(255, 255, 255, 170), 48, std::max(1.5f, 3.0f * s));
  if (!reading.hasCamera) return;
  // North up, like the minimap: the letters stay put, the arrow points the way to the target
  // and a notch on the rim shows which way the view faces.
  auto at = [&](float degrees, float distance) {
    // Compass degrees start at the top and run clockwise, screen angles at three o'clock: 0
    // becomes -90, straight up, and 90 becomes 0, to the right.
    const float a = (degrees - 90.0f) * Mathf::Deg2Rad;
    return Vector2(mid.x + std::cos(a) * distance, mid.y + std::sin(a) * distance);
  };
  const char* const marks[] = {"N", "E", "S", "W"};
  for (int i = 0; i < 4; ++i) {
    Label(marks[i], at(static_cast<float>(i) * 90.0f, radius * 0.74f), (i == 0 ? 34.0f : 24.0f) * s,
          i == 0 ? IM_COL32(255, 90, 80, 255) : IM_COL32(230, 232, 236, 210));
  }
  const float h = reading.headingDegrees;
  // The tip lies just outside the rim and the base inside it, eight degrees to either side, so the
  // notch straddles the edge.
  dl->AddTriangleFilled(V(at(h, radius * 1.06f)), V(at(h - 8.0f, radius * 0.9f)), V(at(h + 8.0f, radius * 0.9f)),
                        IM_COL32(120, 220, 255, 255));
  if (!reading.hasTarget) return;
  const float d = reading.bearingDegrees;
  const Vector2 tip = at(d, radius * 0.52f), tail = at(d + 180.0f, radius * 0.3f);
  const Vector2 left = at(d - 90.0f, radius * 0.2f), right = at(d + 90.0f, radius * 0.2f);
  // The two halves share the line from tip to tail, and their different shades make the arrow look
  // folded.
  dl->AddTriangleFilled(V(tip), V(left), V(tail), IM_COL32(255, 200, 40, 255));
  dl->AddTriangleFilled(V(tip), V(tail), V(right), IM_COL32(230, 160, 20, 255));
  char distance[32];
  // From 1000 metres on, kilometres with one decimal: 1540 reads 1.5 km. Below that, metres are
  // rounded to whole ones, so 999.6 reads 1000 m.
  if (reading.distanceMetres >= 1000.0f) {
    std::snprintf(distance, sizeof distance, "%.1f km", static_cast<double>(reading.distanceMetres) / 1000.0);
  } else {
    std::snprintf(distance, sizeof distance, "%d m", static_cast<int>(std::lround(reading.distanceMetres)));
  }
  Label(distance, {mid.x, r.y1 + 24.0f * s}, 30.0f * s, IM_COL32(255, 255, 255, 235));
}

// Draws a sketch's shapes in their order, so later ones cover earlier ones, with everything cut at
// the box.
void UiRenderer::DrawSketch(const Sketch& sketch, const ScreenRect& r, float s) {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  // The last argument intersects this with the clip already set, so a sketch in a scrolled list is
  // still cut at the list's window.
  dl->PushClipRect(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), true);
  if (sketch.background.a > 0) dl->AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), ToImColor(sketch.background), 14.0f * s);
  const Vector2 mid = r.Center();
  // Sketch points count from the middle of the box with y upward: (10, 20) at scale 2 round a
  // middle of (400, 300) lands on (420, 260).
  auto screen = [&](Vector2 p) { return Vector2(mid.x + p.x * s, mid.y - p.y * s); };
  for (const Sketch::Shape& shape : sketch.Shapes()) {
    const std::span<const Vector2> points = sketch.PointsOf(shape);
    const ImU32 col = ToImColor(shape.color);
    switch (shape.kind) {
      case Sketch::ShapeKind::Disc:
        // For a disc the first point is the centre and the width serves as the radius.
        dl->AddCircleFilled(V(screen(points[0])), shape.width * s, col, 24);
        break;
      case Sketch::ShapeKind::Strip:
      case Sketch::ShapeKind::Polygon:
        // One buffer serves all the strips and polygons; ImGui copies what it needs during the
        // call, so it may be refilled at once.
        sketchPath_.clear();
        for (const Vector2& p : points) sketchPath_.push_back(screen(p));
        if (shape.kind == Sketch::ShapeKind::Strip) {
          dl->AddPolyline(reinterpret_cast<const ImVec2*>(sketchPath_.data()), static_cast<int>(sketchPath_.size()), col, 0, std::max(1.0f, shape.width * s));
        } else {
          // The fill is right for convex outlines alone, so a hollow shape has to be put together
          // from several polygons.
          dl->AddConvexPolyFilled(reinterpret_cast<const ImVec2*>(sketchPath_.data()), static_cast<int>(sketchPath_.size()), col);
        }
        break;
    }
  }
  dl->PopClipRect();
}

// Builds and draws one whole UI frame: start ImGui's frame, record each item, close the frame,
// send it to GL. Items drawn later cover earlier ones, so the layout's order is the stacking
// order. Buttons are matched by address with the three pointers, and a null pointer matches none.
void UiRenderer::Draw(const UiLayout& layout, const CanvasScaler& scaler, const Button* hovered, const Button* held,
                      const Button* focused) {
  if (++frame_ % 120 == 0) PruneTextures();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // This list lies behind ImGui's own windows and needs none to be open, so positions are given
  // straight in window coordinates.
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const float s = scaler.Scale();

  for (const UiItem& item : layout.Items()) {
    const ScreenRect& r = item.rect;
    const ImVec2 a(r.x0, r.y0), b(r.x1, r.y1);
    // An entry half out of its list's window is cut at the window's edge.
    if (item.clipped) dl->PushClipRect(ImVec2(item.clip.x0, item.clip.y0), ImVec2(item.clip.x1, item.clip.y1), true);
    switch (item.kind) {
      case UiItemKind::Panel: {
        const auto& p = static_cast<const Panel&>(*item.widget);
        // Leaves only the switch, so the clip rectangle pushed above is still popped.
        if (p.color.a <= 0) break;
        // Full-screen panels keep square corners; smaller ones are cards.
        const bool full = r.Width() >= scaler.CanvasRect().Width() - 1 && r.Height() >= scaler.CanvasRect().Height() - 1;
        // The one unit of tolerance in the comparison lets a panel that rounding left a little
        // short still count as full-screen.
        dl->AddRectFilled(a, b, ToImColor(p.color), full ? 0.0f : 14.0f * s);
        break;
      }
      case UiItemKind::Button: {
        const auto& btn = static_cast<const Button&>(*item.widget);
        Color c = btn.color;
        // The first state that applies wins: a disabled button turns grey and fades even under the
        // pointer, and a held one darkens even while hovered or focused.
        if (!btn.IsInteractable()) {
          const float grey = (c.r + c.g + c.b) / 3.0f;
          c = {grey, grey, grey, c.a * 0.55f};
        } else if (&btn == held) {
          c = Shade(c, -0.18f);
        } else if (&btn == hovered || &btn == focused) {
          c = Shade(c, 0.15f);
        }
        const float rounding = std::min(r.Height() * 0.22f, 18.0f * s);
        // A held button has a shorter shadow, which makes it look pressed in.
        const float drop = (&btn == held ? 2.0f : 6.0f) * s;
        // A button without alpha draws no body, but it can still show the focus outline below.
        if (c.a > 0) {
          dl->AddRectFilled(ImVec2(a.x, a.y + drop), ImVec2(b.x, b.y + drop), ToImColor(Shade(c, -0.45f), 0.8f),
                            rounding);
          dl->AddRectFilled(a, b, ToImColor(c), rounding);
        }
        if (&btn == focused) {
          // The keyboard's focus: a bright outline standing off the button.
          const float gap = 6.0f * s;
          // The lower edge also takes in the shadow, so the gap looks even all round.
          dl->AddRect(ImVec2(a.x - gap, a.y - gap), ImVec2(b.x + gap, b.y + gap + drop), IM_COL32(255, 255, 255, 255),
                      rounding + gap, 0, std::max(2.0f, 5.0f * s));
        }
        break;
      }
      case UiItemKind::Image:
        DrawImage(static_cast<const Image&>(*item.widget), r, s);
        break;
      case UiItemKind::Slider: {
        const auto& sl = static_cast<const Slider&>(*item.widget);
        const float rounding = r.Height() * 0.5f;
        dl->AddRectFilled(a, b, IM_COL32(0, 0, 0, 90), rounding);
        const float v = std::clamp(sl.NormalizedValue(), 0.0f, 1.0f);
        if (v > 0) {
          // A bar 200 wide and 20 high at 0.01 would be 2 wide; it is drawn 20 wide. At exactly
          // zero there is no bar.
          const float w = std::max(r.Width() * v, r.Height());  // never thinner than its round ends
          dl->AddRectFilled(a, ImVec2(r.x0 + w, b.y), IM_COL32(255, 255, 255, 242), rounding);
        }
        dl->AddRect(a, b, IM_COL32(255, 255, 255, 150), rounding, 0, std::max(1.0f, 2.0f * s));
        if (sl.onValueChanged.ListenerCount() > 0) {
          // A slider the player drags shows its knob.
          const float x = r.x0 + r.Height() * 0.5f + (r.Width() - r.Height()) * v;
          // The knob's centre travels from half a height inside the left end to the same distance
          // from the right: on 200 x 20 at 0.5 it is at 10 + 180 * 0.5 = 100.
          dl->AddCircleFilled(ImVec2(x, r.Center().y), r.Height() * 0.62f, IM_COL32(255, 255, 255, 255), 24);
          dl->AddCircle(ImVec2(x, r.Center().y), r.Height() * 0.62f, IM_COL32(0, 0, 0, 90), 24, std::max(1.0f, 2.0f * s));
        }
        break;
      }
      case UiItemKind::Text:
        DrawText(static_cast<const Text&>(*item.widget), r, s);
        break;
      case UiItemKind::DriveControl:
        DrawDriveControl(static_cast<const DriveControl&>(*item.widget), r, s);
        break;
      case UiItemKind::Sketch:
        DrawSketch(static_cast<const Sketch&>(*item.widget), r, s);
        break;
      case UiItemKind::Compass:
        // The compass is looked up on the widget's own object; an item without one draws nothing.
        if (Compass* compass = item.widget->GetGameObject().GetComponent<Compass>()) DrawCompass(*compass, r, s);
        break;
      // Nothing of its own to draw: its entries are items themselves and carry the clip rectangle.
      case UiItemKind::ScrollView:
        break;
    }
    // Must match the push at the top of the loop, or the clip would also cut the items that
    // follow.
    if (item.clipped) dl->PopClipRect();
  }
  // Closes the frame and makes the draw data valid, so it has to come before the data is fetched.
  // This is ImGui's function; the next line calls the member that draws with GL.
  ImGui::Render();
  Render(*ImGui::GetDrawData());
}
