#include "frontend/LoadingImage.h"

void LoadingImage::Start() {
  HideAll();
  StartCoroutine(StartDots());
}

void LoadingImage::HideAll() {
  for (const auto& dot : Dots) {
    if (GameObject* d = dot.Get()) d->SetActive(false);
  }
}

TimedRoutine LoadingImage::StartDots() {
  const size_t count = Dots.size();
  // Repeats for as long as the object lives: after the last dot all hide and the first shows
  // again in the same frame.
  size_t i = 0;
  while (i < count) {
    if (GameObject* d = Dots[i].Get()) d->SetActive(true);
    co_await WaitForSeconds{0.5f};
    if (i == count - 1) {
      HideAll();
      i = 0;
    } else {
      ++i;
    }
  }
}
