#pragma once

namespace kivo {

/// The slot a mount takes on a doll; a zone accepts a mount when the mount's type is in its list.
enum class MountType : int {
    Hat = 0,
    Glasses = 1,
    Beard = 2,
    Shoes = 3,
    Necklace = 4,
    RightHand = 5,
    LeftHand = 6,
    BothHands = 7,
    Instrument = 8,
    Body = 9
};

} // namespace kivo
