// The saved choice of bus, made safe to use as an index: every reader of "SelectedCar" (the
// missions, the free drive) goes through it.
#pragma once

namespace SavedSelection {

// "SelectedCar" when it names one of `vehicleCount` buses; otherwise one error line naming the
// key and its value, and bus 0, which every player owns. Nothing is written back.
// [vehicleCount >= 1]
int CheckedSelectedCar(int vehicleCount);

}  // namespace SavedSelection
