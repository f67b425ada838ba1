// What objects keep to be drawn on the screen (an infrared image's colour
// picture, made when its page is first shown), bounded in bytes for the
// whole program: an object drawn on the screen is the most recently used;
// once the bound is passed, those drawn longest ago let go of theirs
// (CDrawObj::DropDrawingPreparation) and make it again when next drawn. A
// report of many pictures so holds the pictures of the pages last looked
// at, not of every page ever shown.
//
// Only the window's thread records and lets go. While a ShownDrawingsHold
// lives (work that reads the objects' drawings on other threads), nothing is
// let go of.
#pragma once

#include <cstddef>

class CDrawObj;

namespace shown_drawings {

// The bound in bytes (64 MiB: the pictures of some seventy 640 x 480 camera
// files).
inline constexpr std::size_t kDefaultBound = std::size_t(64) << 20;
void SetBound(std::size_t bytes);
std::size_t Bound();

// obj was drawn on the screen, keeping bytes for it; then the objects drawn
// longest ago let go of theirs while more than the bound is held (obj keeps
// its own whatever its size). Ignored off the window's thread.
void Drawn(CDrawObj* obj, std::size_t bytes);
// obj keeps nothing any more (let go of, or destroyed).
void Forget(const CDrawObj* obj);
// The bytes recorded as held.
std::size_t HeldBytes();

} // namespace shown_drawings

class ShownDrawingsHold {
public:
    ShownDrawingsHold();
    ~ShownDrawingsHold();
    ShownDrawingsHold(const ShownDrawingsHold&) = delete;
    ShownDrawingsHold& operator=(const ShownDrawingsHold&) = delete;
};
