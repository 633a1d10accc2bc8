#pragma once
// What must hold in the house whatever a child does to it: nothing stays pressed without a finger,
// every prop rests on ground or is on its way down, every prop stays inside its floor, and the log
// stays readable. The random-touch soak runs these between its touches.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace kivo {

/// One broken rule: the object's path (or "log") and what is wrong with it.
struct SoakFault {
    std::string m_Object;
    std::string m_What;
};

struct HouseCheckOptions {
    /// World units: a prop whose bottom is this far above its ground, or this far inside it, is not
    /// resting. Landings put the bottom exactly on the surface; this absorbs float rounding only.
    float m_GroundTolerance = 0.05f;
    /// World units a prop's bottom may stand outside its floor's rectangle (the props' own halves
    /// reach past a wall by less than this).
    float m_FloorMargin = 0.25f;
    /// With no finger down nothing has reason to repeat: a line written more than this many times in
    /// a quiet window is a flood (a drag that never ended, a state that never settles).
    int m_QuietFloodLimit = 3;
    /// While fingers are down some lines repeat every frame (a held prop logs one line per frame per
    /// finger, five fingers at most): more than this many per frame of a busy window is a flood.
    int m_BusyLinesPerFrame = 6;
    /// Warnings containing one of these texts are part of normal play and not a fault.
    std::vector<std::string> m_ExpectedWarnings;
};

class HouseChecks {
public:
    explicit HouseChecks(engine::World& world, HouseCheckOptions options = {});

    /// The faults of every prop now. With `anyFingerDown`, a pressed prop counts as held and only its
    /// floor is checked.
    std::vector<SoakFault> CheckProps(bool anyFingerDown) const;
    /// The faults in the log lines written since the last call (one check window of `frames` frames;
    /// `quiet`: no finger was down in it), then clears the captured log so a long run keeps its
    /// memory flat.
    std::vector<SoakFault> CheckLog(int frames, bool quiet);

    const HouseCheckOptions& Options() const { return m_Options; }

private:
    engine::World& m_World;
    HouseCheckOptions m_Options;
};

/// "House/Floor1/Props/Ball: in the air (0.8 above ground)".
std::string Describe(const SoakFault& fault);

} // namespace kivo
