// The loading panel every leavable scene carries, with its LoadingManager, progress bar,
// animated dots and the game's own store advert.
#pragma once

class LoadingManager;

namespace LoaderPanel {
// Builds the loader object and its hidden panel in the scene being built.
LoadingManager& Build();
}  // namespace LoaderPanel
