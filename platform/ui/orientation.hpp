/*
 * Numbers the interface orientations and turns each into a bit of its own, so that sets of
 * orientations can be combined with | and tested with &.
 */
#pragma once
// Interface orientations and the masks of supported ones (bit 1 << orientation).

namespace twk {

enum class InterfaceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4,
};

using InterfaceOrientationMask = unsigned;

// LandscapeLeft is 4 and gives 1 << 4 = 16. Unknown gives bit 0, which none of the masks below
// contains.
constexpr InterfaceOrientationMask interfaceOrientationMask(InterfaceOrientation orientation) {
  return 1u << static_cast<int>(orientation);
}

inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskPortrait =
    interfaceOrientationMask(InterfaceOrientation::Portrait);
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskLandscape =
    interfaceOrientationMask(InterfaceOrientation::LandscapeLeft) |
    interfaceOrientationMask(InterfaceOrientation::LandscapeRight);
// Portrait 2, upside down 4 and landscape 8 + 16 add up to 30; the mask without upside down is 26.
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskAll =
    kInterfaceOrientationMaskPortrait | interfaceOrientationMask(InterfaceOrientation::PortraitUpsideDown) |
    kInterfaceOrientationMaskLandscape;
inline constexpr InterfaceOrientationMask kInterfaceOrientationMaskAllButUpsideDown =
    kInterfaceOrientationMaskPortrait | kInterfaceOrientationMaskLandscape;

}  // namespace twk
