// The autopilot's numbers in one place: how long it looks before it presses, how it plans its
// speed along a route, how wide it looks for people and cars ahead, how it steers and works the
// pedals, how long it waits, and when it backs away or resets. The defaults are the ones every
// seed of the long autoplay tests finishes all fifteen missions with, with either pair of hands.
#pragma once

struct AutopilotTuning {
  // ---- the run ----
  double stuckSeconds = 120;          // no progress for this long stops the run as stuck
  float progressM = 1.0f;             // farther along the route than ever by this much is progress

  // ---- menus (a person looks before pressing, and presses one thing at a time) ----
  double lookSeconds = 0.5;           // a new screen is looked at this long before the first press
  double pressGapSeconds = 0.4;       // at least this long between two presses
  double briefingReadSeconds = 4.0;   // the briefing is read this long after the mission opens
  double briefingLookSeconds = 0.25;  // between looks for its DRIVE button (a search by name)
  double resultReadSeconds = 1.0;     // the result panel is read this long before going on

  // ---- the speed it plans ----
  float cornerAccelMs2 = 1.2f;      // sideways through the route's arcs: gentler than the streets allow
  float stopDecelMs2 = 1.1f;        // it plans to brake with this for a stop
  float turnDecelMs2 = 1.4f;        // and with this before a tighter stretch
  float peopleDecelMs2 = 3.0f;      // it may brake with this for someone ahead
  float stopToleranceM = 0.6f;      // this near a zone's middle, and slow, it is there
  float arrivedMs = 0.4f;           // slow enough to count as arrived, m/s
  float speedLookAheadM = 45;       // the stretch ahead whose speed limits it slows for
  float speedLookStepM = 3;         // looked at every this many metres
  float crossingKmh = 28;           // over zebra crossings, where people step onto the road
  float crossingBehindM = 14;       // a crossing this far behind still holds the speed (the bus's length)
  float crossingAheadM = 40;        // and one this far ahead already slows it
  float crossingEarlyM = 8;         // the crossing speed is reached this far before the stripes

  // ---- people and cars ahead ----
  float bumperM = 3.0f;             // from the axles' middle the bus reaches half its wheelbase and this
  float corridorHalfWidthM = 1.3f;  // half the bus's width
  float personMarginM = 1.2f;       // beside the bus, a person this near counts as in its path
  float personWideningPerM = 0.08f; // the corridor widens by this a metre ahead (the path may bend)
  float personBehindM = 1.0f;       // past the bumper, a person this far back still counts
  float personAheadM = 30;          // and this far ahead
  float personGapM = 2.5f;          // it stops this short of a person
  float carSameWayCos = 0.7f;       // a car heading within about 45 degrees of the bus goes its way
  float carStoppedMs = 0.05f;       // a car slower than this on a crossing has stopped on it
  double crossingCarPatienceSeconds = 4.0;  // it waits this long for a car stopped on a crossing
  float carBehindM = 2.0f;          // past the bumper, a car this far back still counts
  float carAheadM = 35;             // and this far ahead
  float carMarginM = 0.4f;          // beside the bus, a car this near counts as in its path
  float carWideningPerM = 0.06f;    // the corridor widens by this a metre ahead
  float carGapM = 3.0f;             // it stops this short of a car

  // ---- steering and pedals ----
  float aimBaseM = 5;               // it steers for a point this far ahead of the rear axle
  float aimPerMs = 0.7f;            // and this many metres more for each m/s (seconds)
  float aimMinM = 6;
  float aimMaxM = 18;
  float leastSteerLimitDegrees = 1; // a lock limit read below this counts as this
  float standingWantMs = 0.05f;     // asked for less than this, and
  float standingMs = 0.35f;         // slower than this, it stands on the handbrake
  float throttleBase = 0.15f;       // the pedal when at the speed it wants
  float throttlePerMs = 0.45f;      // more pedal for each m/s short of it
  float brakePerMs = 0.6f;          // brake pedal for each m/s over it
  float handbrakeBelowMs = 1.2f;    // slower than this, asked to slow, it pulls the handbrake (no reverse)

  // ---- in a zone ----
  double parkingWaitSeconds = 40;   // at a parking stop it leaves after this long at most
  float besideZoneM = 1.5f;         // farther than this from the zone's middle it moves back to it
  float creepForwardMs = 1.0f;      // creeping forward to the middle
  float creepBackThrottle = 0.35f;  // the pedal creeping back to it
  float rollingMs = 0.2f;           // faster than this forward, it stops before creeping back

  // ---- wedged ----
  float pushingWantMs = 2.0f;       // wanting more than this, and
  float pushingMs = 0.3f;           // moving less than this,
  float pushingThrottle = 0.5f;     // with more pedal than this, it is pushing against something
  float pushingInZoneThrottle = 0.3f;  // in a zone, with more pedal than this either way
  double blockedSeconds = 3.0;      // pushing this long, it backs away
  double backUpSeconds = 3.0;       // for this long
  float backUpThrottle = 0.6f;      // with this much reverse
  float backUpRollingMs = 0.3f;     // faster than this forward, it stops first
  int backUpsBeforeReset = 2;       // backing away this often got nowhere: it resets the bus
};
