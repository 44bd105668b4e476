// The scroll codes that both scroll handlers of the viewer take.
#pragma once

namespace viewer {

/// Line and page steps for either bar (up/left and down/right), and the
/// thumb codes, which come with a position.
enum ScrollCode {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5
};

}  // namespace viewer
