#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "DynamicArray.h"
#include "Types.h"

#include <cstdint>
#include <vector>

class CKarta;
class CLitCyf;
class CTransBitmap;
class TBitmap;
class TForm;

// The vehicle the child steers onto cards and tiles: 16 transparent poses, one per direction
// around the circle (0 up, 4 left, 8 down, 12 right), and a hit mask of the same size. It
// lives only in the screen buffer: drawing blends the current pose over the screen in place,
// erasing copies its rectangle back from the scene buffer, which never holds the vehicle.
// Main thread only.
class CLudek {
public:
    // Reads "Data//" + name + size suffix + "_obszar.xbi" (the mask) and the poses 0 to 15
    // ("..._b_N.xbi" on black, "..._w_N.xbi" on white). The form and background are not
    // used. Nothing is drawn; the pose is 8 (down). A file that cannot be read passes its
    // error out (ETransBitmap berrLoad for a pose, the bitmap reader's error for the mask); a
    // mask whose size differs from pose 1 is ETransBitmap berrSize. Nothing is left behind
    // on failure. callback may be null.
    CLudek(TForm* form, int left, int top, TBitmap* screen, TBitmap* background, TBitmap* scene,
           AnsiString name, DirtyRectProc callback);
    ~CLudek();
    CLudek(const CLudek&) = delete;
    CLudek& operator=(const CLudek&) = delete;

    // Reports rect, then restores it from the scene.
    void Erase();
    // Reports rect, then blends the current pose over the screen at rect.
    void Draw();
    // Erase, Offset, Draw.
    void MoveBy(int dx, int dy);
    // Moves rect without drawing or reporting.
    void Offset(int dx, int dy);

    // Whether the mask covers a point on the edges of the item's boardRect: its left edge
    // (x = left), then the right (x = right), top (y = top) and bottom (y = bottom) ones, each
    // from end to end, the exclusive right and bottom included. contactSide becomes the side
    // of the first hit (4, 12, 0, 8) or 255 for none.
    bool TouchesTile(const CLitCyf* tile);
    bool TouchesCard(const CKarta* card);
    // Whether the mask covers a point on the edges of boardRect grown by 5 pixels on each
    // side. contactSide is left alone.
    bool NearTile(const CLitCyf* tile) const;
    bool NearCard(const CKarta* card) const;

    // Turns pose by pose the short way round (a half turn through decreasing numbers) to
    // target (taken modulo 16), drawing each pose, repainting the game form and waiting
    // periodMs after each. Returns 0, drawing nothing, when already there; 1 otherwise.
    int TurnTo(std::uint8_t target, int periodMs);
    // count times a turn to 0 and back to 8, 30 ms a pose.
    void Spin(int count);

    // The point the drive aims at its target: the middle column, three quarters down.
    TPoint HotSpot() const;

    // Whether the mask covers the screen point (x, y).
    bool CoversPoint(int x, int y) const;

    AnsiString name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    TRect rect{};
    std::uint8_t pose = 8;
    std::uint8_t contactSide = 255;

private:
    void Report() const;
    bool TouchesRect(const TRect& board);
    bool NearRect(const TRect& board) const;
    void ShowPose(int number);

    CTransBitmap* current_ = nullptr;
    DynamicArray<CTransBitmap*> poses_;
    TBitmap* mask_ = nullptr;
    TBitmap* screen_;
    TBitmap* scene_;
    DirtyRectProc callback_;
    // The mask as one flag a pixel, row by row (width × height): nonzero where it is not
    // white.
    std::vector<std::uint8_t> solid_;
};
