#pragma once

#include "Backend.h"
#include "TBitmap.h"

#include <condition_variable>
#include <deque>
#include <mutex>

// A window system in memory, for tests: a screen of any size, injected input, and the
// presented frame readable as a bitmap. Message boxes are recorded and answered at once.
class HeadlessBackend : public IBackend {
public:
    explicit HeadlessBackend(int width = 1024, int height = 768);

    TPoint ScreenSize() const override { return size_; }
    bool PollEvent(TInputEvent& event) override;
    void WaitEvent(int timeoutMs) override;
    void Wake() override;
    void Present(const TBitmap& frame, const std::vector<TRect>& areas) override;
    void SetCursor(TCursor cursor) override { cursor_ = cursor; }
    void SetTitle(const AnsiString& title) override { title_ = title; }
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override;

    // Input, as the window system would deliver it (thread-safe).
    void Inject(const TInputEvent& event);
    void MouseMove(int x, int y);
    void MouseDown(int x, int y, int button = 1);
    void MouseUp(int x, int y, int button = 1);
    void Click(int x, int y, int button = 1);
    void KeyDown(int key);
    void KeyUp(int key);
    void Char(char32_t character);

    // What is on the screen: every presented area, copied.
    const TBitmap& Frame() const { return frame_; }
    int PresentCount() const { return presents_; }
    const std::vector<TRect>& LastPresented() const { return lastAreas_; }
    TCursor Cursor() const { return cursor_; }
    const AnsiString& Title() const { return title_; }

    struct Box {
        AnsiString text, caption;
        unsigned flags;
    };
    const std::vector<Box>& MessageBoxes() const { return boxes_; }

private:
    TPoint size_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TInputEvent> events_;
    bool woken_ = false;
    TBitmap frame_;
    int presents_ = 0;
    std::vector<TRect> lastAreas_;
    TCursor cursor_ = crDefault;
    AnsiString title_;
    std::vector<Box> boxes_;
};
