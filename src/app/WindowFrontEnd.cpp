/*
 * Passes the main loop's calls unchanged to a desktop window it owns. An object is handed out only
 * once that window exists, so the forwarding methods use window_ without a null check.
 */
#include "app/WindowFrontEnd.h"

#include "app/CommandLine.h"
#include "platform/Application.h"
#include "render/DesktopFrontEnd.h"

std::unique_ptr<FrontEnd> WindowFrontEnd::Open(Engine& engine, const CommandLine& cl, std::string& error) {
  // After the session: opening it starts the application's settings afresh.
  if (cl.quality) QualitySettings::SetQualityLevel(*cl.quality);
  DesktopFrontEnd::Options options;
  options.screenshot = cl.screenshot.has_value();
  std::unique_ptr<DesktopFrontEnd> window = DesktopFrontEnd::Open(engine, options, error);
  if (!window) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<FrontEnd>(new WindowFrontEnd(std::move(window)));
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<DesktopFrontEnd> window) : window_(std::move(window)) {}
// Defined here because the header only declares DesktopFrontEnd, and unique_ptr needs the complete
// type to delete it.
WindowFrontEnd::~WindowFrontEnd() = default;

bool WindowFrontEnd::PollInput() { return window_->PollInput(); }
float WindowFrontEnd::FrameSeconds() { return window_->FrameSeconds(); }
void WindowFrontEnd::Draw() { window_->Draw(); }
bool WindowFrontEnd::Press(const std::string& name) { return window_->Press(name); }
bool WindowFrontEnd::WriteScreenshot(const std::filesystem::path& file, std::string& error, int& width,
                                     int& height) {
  return window_->WriteScreenshot(file, error, width, height);
}
void WindowFrontEnd::Present() { window_->Present(); }
