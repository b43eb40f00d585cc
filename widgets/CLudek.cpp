/*
 * Moves, turns and hit-tests a picture that exists only in the screen buffer. Each change of place
 * or pose erases at the current rect, changes the state and draws again, so rect must still be the
 * drawn place when Erase runs. Hit tests map a board point through rect into solid_, one mask that
 * serves every pose. TurnTo steps current_ through the poses at a fixed pace and repaints the game
 * form after each.
 */
#include "CLudek.h"

#include "CKarta.h"
#include "CLitCyf.h"
#include "CSynchLoop.h"
#include "CTransBitmap.h"
#include "Gra.h"
#include "Layout.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <memory>

namespace {
constexpr int kPoseCount = 16;
// How far around an item NearTile and NearCard look.
constexpr int kNearMargin = 5;
} // namespace

CLudek::CLudek(TForm* /*form*/, int left, int top, TBitmap* screen, TBitmap* /*background*/,
               TBitmap* scene, AnsiString name, DirtyRectProc callback)
    : name(std::move(name)), screen_(screen), scene_(scene), callback_(callback) {
    const AnsiString base = "Data//" + this->name + SizeSuffix();
    const AnsiString maskFile = base + "_obszar.xbi";
    // Mask and poses stay in local smart pointers until every file is read and the sizes agree:
    // ~CLudek does not run for a constructor that throws, so raw members filled earlier would
    // leak.
    auto mask = std::make_unique<TBitmap>();
    mask->LoadFromFile(maskFile);

    std::vector<std::unique_ptr<CTransBitmap>> poses;
    for (int n = 0; n < kPoseCount; ++n) {
        poses.push_back(std::make_unique<CTransBitmap>());
        poses.back()->LoadPair(base + "_b_" + IntToStr(n) + ".xbi", base + "_w_" + IntToStr(n) + ".xbi");
    }
    width = poses[1]->colour->Width();
    height = poses[1]->colour->Height();
    // The hit tests index the mask with pose 1's size; a mask of another size would be read
    // outside its rows.
    if (mask->Width() != width || mask->Height() != height)
        throw ETransBitmap(berrSize, maskFile);

    solid_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            solid_[static_cast<std::size_t>(y) * width + x] = (mask->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;

    rect = Rect(left, top, left + width, top + height);
    mask_ = mask.release();
    poses_.reserve(kPoseCount);
    for (auto& p : poses)
        poses_.push_back(p.release());
    current_ = poses_[8];
    pose = 8;
}

CLudek::~CLudek() {
    for (CTransBitmap* p : poses_)
        delete p;
    poses_.clear();
    delete mask_;
}

void CLudek::Report() const {
    if (callback_)
        callback_(new TRect(rect));
}

void CLudek::Erase() {
    Report();
    screen_->Canvas()->CopyRect(rect, scene_->Canvas(), rect);
}

void CLudek::Draw() {
    // The screen is both backdrop and target. A second Draw without an Erase between would blend
    // over the vehicle already there, making half-transparent edges heavier.
    Report();
    BlendInto(screen_, rect.left, rect.top, current_->colour, current_->mask,
              Rect(0, 0, current_->colour->Width(), current_->colour->Height()), screen_, rect.left,
              rect.top, 255);
}

void CLudek::MoveBy(int dx, int dy) {
    // Erase must come before Offset, because it restores the area rect names; the other way round
    // the old picture would stay on the screen.
    Erase();
    Offset(dx, dy);
    Draw();
}

void CLudek::Offset(int dx, int dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

bool CLudek::CoversPoint(int x, int y) const {
    // With rect.left 100 and width 50, x from 100 to 149 gives columns 0 to 49; 150 is outside.
    // The check also keeps the index within solid_.
    const int column = x - rect.left, row = y - rect.top;
    if (column < 0 || column > width - 1 || row < 0 || row > height - 1)
        return false;
    return solid_[static_cast<std::size_t>(row) * width + column] != 0;
}

bool CLudek::TouchesRect(const TRect& b) {
    // The order of the four scans settles corners: if the mask covers the top left corner, the
    // result is 4 (left), even though that point also lies on the top edge.
    for (int y = b.top; y <= b.bottom; ++y)
        if (CoversPoint(b.left, y))
            return contactSide = 4, true;
    for (int y = b.top; y <= b.bottom; ++y)
        if (CoversPoint(b.right, y))
            return contactSide = 12, true;
    for (int x = b.left; x <= b.right; ++x)
        if (CoversPoint(x, b.top))
            return contactSide = 0, true;
    for (int x = b.left; x <= b.right; ++x)
        if (CoversPoint(x, b.bottom))
            return contactSide = 8, true;
    contactSide = 255;
    return false;
}

bool CLudek::NearRect(const TRect& board) const {
    // A board from 100 to 150 is tested along 95 and 155. Only the grown outline is scanned, so a
    // mask lying wholly inside it does not count.
    const TRect b = Rect(board.left - kNearMargin, board.top - kNearMargin, board.right + kNearMargin,
                         board.bottom + kNearMargin);
    for (int x = b.left; x <= b.right; ++x)
        if (CoversPoint(x, b.top) || CoversPoint(x, b.bottom))
            return true;
    for (int y = b.top; y <= b.bottom; ++y)
        if (CoversPoint(b.left, y) || CoversPoint(b.right, y))
            return true;
    return false;
}

bool CLudek::TouchesTile(const CLitCyf* tile) { return TouchesRect(tile->boardRect); }
bool CLudek::TouchesCard(const CKarta* card) { return TouchesRect(card->boardRect); }
bool CLudek::NearTile(const CLitCyf* tile) const { return NearRect(tile->boardRect); }
bool CLudek::NearCard(const CKarta* card) const { return NearRect(card->boardRect); }

void CLudek::ShowPose(int number) {
    Erase();
    current_ = poses_[number];
    Draw();
    if (fmGry)
        fmGry->Repaint();
}

int CLudek::TurnTo(std::uint8_t target, int periodMs) {
    CSynchLoop pacer(periodMs > 0 ? static_cast<unsigned>(periodMs) : 0u);
    target %= kPoseCount;
    if (target == pose)
        return 0;
    // The first Wait of a new pacer returns at once and only starts the clock, so the first pose
    // drawn stays up for a full period.
    pacer.Wait();
    // The mathematical modulus: a target below the pose must still give 1..15.
    const int delta = ((target - pose) % kPoseCount + kPoseCount) % kPoseCount;
    // From pose 14 to 2 delta is 4, so the turn runs up through 15, 0 and 1. From 8 to 0 delta is
    // 8, so it runs down through 7 to 1.
    const int step = delta <= 7 ? 1 : -1;
    for (int p = (pose + step + kPoseCount) % kPoseCount; p != target; p = (p + step + kPoseCount) % kPoseCount) {
        ShowPose(p);
        pacer.Wait();
    }
    // The loop stops short of target, which is drawn here. Until now pose has kept the starting
    // number while current_ went through the poses between.
    pose = target;
    ShowPose(target);
    pacer.Wait();
    return 1;
}

void CLudek::Spin(int count) {
    for (int i = 0; i < count; ++i) {
        // Both half turns count downwards, 8 to 0 and then 0 through 15 back to 8, so from pose 8
        // each round is one full circle in a single direction.
        TurnTo(0, 30);
        TurnTo(8, 30);
    }
}

TPoint CLudek::HotSpot() const {
    // For a rect at (10, 20) of 100 by 80 this is (60, 80). Multiplying by 6 before dividing by 8
    // loses less to integer truncation.
    return {rect.left + (rect.right - rect.left) / 2, rect.top + ((rect.bottom - rect.top) * 6) / 8};
}
