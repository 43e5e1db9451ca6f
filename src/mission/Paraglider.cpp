/*
 * Compares the car's speed with the threshold each frame, so the wing also drops when it slows.
 */
#include "mission/Paraglider.h"

void Paraglider::Start() { carMotor = GetComponent<CarMotor>(); }

void Paraglider::Update() {
  Animator* wing = paraglider.Get();
  CarMotor* motor = carMotor.Get();
  if (!wing || !motor) return;
  wing->SetBool("Rise", motor->Speed() > kRiseSpeed);
}
