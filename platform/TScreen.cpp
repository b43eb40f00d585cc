/*
 * Keeps the stack of forms, decides which form is active or may take input, and turns changes on
 * the forms into one composed frame. Stack and modal changes end in UpdateActive, which compares
 * the new choice with the stored one and sends the activation messages. Drawing is deferred:
 * Damage gathers clipped screen rectangles, and ComposeAndPresent adds the forms' own changes,
 * merges overlaps, composes bottom to top and hands the frame to the backend. Forms and controls
 * are held as plain pointers, so RemoveForm and ControlGone must run before their objects die.
 */
#include "TScreen.h"

#include "Backend.h"
#include "TCanvas.h"
#include "TForm.h"

#include <algorithm>
#include <cstring>

// Null until this dynamic initialiser has run, so static objects in other source files cannot
// count on it during start-up.
TScreen* Screen = new TScreen();

int TScreen::Width() const { return Backend().ScreenSize().x; }
int TScreen::Height() const { return Backend().ScreenSize().y; }

TForm* TScreen::InputFormAt(TPoint p) const {
    // Forms below the modal one are disabled while it is up.
    std::size_t lowest = 0;
    if (!modal_.empty()) {
        const auto at = std::find(forms_.begin(), forms_.end(), modal_.back());
        // With forms A, B, M, T and M modal, lowest is 2, so just T and then M are tested.
        lowest = static_cast<std::size_t>(at - forms_.begin());
    }
    for (std::size_t i = forms_.size(); i-- > lowest;)
        if (forms_[i]->Visible() && forms_[i]->TakesInput() && forms_[i]->HitsScreenPoint(p))
            return forms_[i];
    return nullptr;
}

void TScreen::SetMouseControl(TControl* control) { mouseControl_ = control; }

void TScreen::AddForm(TForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    modal_.erase(std::remove(modal_.begin(), modal_.end(), form), modal_.end());
    // Cleared first so that UpdateActive, below, sends no CM_DEACTIVATE to the form being removed.
    if (active_ == form)
        active_ = nullptr;
    ControlGone(form);
    for (TControl* control : form->Controls())
        ControlGone(control);
    UpdateActive();
}

void TScreen::BringToFront(TForm* form) {
    const auto at = std::find(forms_.begin(), forms_.end(), form);
    if (at == forms_.end())
        return;
    forms_.erase(at);
    auto insertAt = forms_.end();
    if (form->FormStyle != fsStayOnTop) {
        // Forms that stay on top stay above it, and a modal form above the forms it disables.
        insertAt = std::find_if(forms_.begin(), forms_.end(),
                                [](const TForm* other) { return other->FormStyle == fsStayOnTop; });
        // With the stack A, M, T, where M is modal and T stays on top, raising A erases it and
        // reinserts it before M, giving A, M, T again. Modal forms skip this step and go directly
        // below T.
        if (!modal_.empty() && std::find(modal_.begin(), modal_.end(), form) == modal_.end()) {
            const auto modal = std::find(forms_.begin(), insertAt, modal_.back());
            if (modal != insertAt)
                insertAt = modal;
        }
    }
    forms_.insert(insertAt, form);
    if (form->Visible())
        Damage(form->BoundsRect());
    UpdateActive();
}

void TScreen::PushModal(TForm* form) {
    // Must come before BringToFront, which would otherwise place the form beneath a modal one
    // already up.
    modal_.push_back(form);
    BringToFront(form);
}

void TScreen::PopModal(TForm* form) {
    modal_.erase(std::remove(modal_.begin(), modal_.end(), form), modal_.end());
    UpdateActive();
}

void TScreen::UpdateActive() {
    TForm* active = nullptr;
    if (!modal_.empty()) {
        active = modal_.back();
    } else {
        for (std::size_t i = forms_.size(); i-- > 0;)
            if (forms_[i]->Visible() && forms_[i]->TakesInput()) {
                active = forms_[i];
                break;
            }
    }
    if (active == active_)
        return;
    TForm* previous = active_;
    // Stored before any message goes out, so handlers see the new active form and a nested
    // UpdateActive that reaches the same choice returns at once.
    active_ = active;
    if (previous)
        previous->Perform(CM_DEACTIVATE);
    // The deactivation handler may have changed things; only announce what still holds.
    if (active_ == active && active)
        active->Perform(CM_ACTIVATE);
}

void TScreen::LeaveMouseControl() {
    TControl* left = mouseControl_;
    if (!left)
        return;
    // Cleared before the message, so the handler finds no control under the pointer and
    // UpdateCursor falls back to crDefault.
    mouseControl_ = nullptr;
    left->Perform(CM_MOUSELEAVE);
    UpdateCursor();
}

void TScreen::ControlGone(TControl* control) {
    if (capture_ == control)
        capture_ = nullptr;
    if (mouseControl_ == control)
        mouseControl_ = nullptr;
}

void TScreen::CursorChanged(TControl* control) {
    if (control == mouseControl_)
        UpdateCursor();
}

void TScreen::UpdateCursor() {
    TCursor cursor = crDefault;
    if (mouseControl_)
        cursor = mouseControl_->Cursor();
    if (cursor != shownCursor_) {
        shownCursor_ = cursor;
        Backend().SetCursor(cursor);
    }
}

void TScreen::Damage(const TRect& area) {
    // Compose uses these coordinates to index the frame's rows and bytes, so the clipping keeps
    // its copies within the screen.
    const TRect clipped = Intersect(area, Rect(0, 0, Width(), Height()));
    if (!clipped.IsEmpty())
        damage_.push_back(clipped);
}

void TScreen::ComposeAndPresent() {
    for (TForm* form : forms_) {
        const TRect changed = form->Surface().TakeDamage();
        if (form->Visible() && !changed.IsEmpty())
            Damage(Bounds(form->Left() + changed.left, form->Top() + changed.top, changed.Width(),
                          changed.Height()));
    }
    if (damage_.empty())
        return;
    const TPoint size = Backend().ScreenSize();
    if (frame_.Width() != size.x || frame_.Height() != size.y || frame_.PixelFormat() != pf24bit) {
        frame_.SetPixelFormat(pf24bit);
        frame_.SetSize(size.x, size.y);
    }
    // Overlapping areas are merged so that no pixel is composed twice.
    std::vector<TRect> areas;
    for (const TRect& area : damage_) {
        TRect merged = area;
        for (auto it = areas.begin(); it != areas.end();) {
            if (!Intersect(*it, merged).IsEmpty()) {
                merged = {std::min(merged.left, it->left), std::min(merged.top, it->top),
                          std::max(merged.right, it->right), std::max(merged.bottom, it->bottom)};
                it = areas.erase(it);
                // The grown rectangle may now reach areas already passed. With (0,0,10,10) and
                // (0,20,30,30) stored, (20,5,25,25) misses the first, joins the second as
                // (0,5,30,30), and then overlaps the first.
                it = areas.begin();
            } else {
                ++it;
            }
        }
        areas.push_back(merged);
    }
    damage_.clear();
    for (const TRect& area : areas)
        Compose(area);
    Backend().Present(frame_, areas);
}

void TScreen::Compose(const TRect& area) {
    frame_.Canvas()->Brush.Color = clBlack;
    frame_.Canvas()->FillRect(area);
    for (TForm* form : forms_) {
        if (!form->Visible())
            continue;
        const TRect on = Intersect(area, form->BoundsRect());
        if (on.IsEmpty())
            continue;
        TBitmap& surface = form->Surface();
        if (surface.Empty())
            continue;
        const TRegion* region = form->Region();
        for (int y = on.top; y < on.bottom; ++y) {
            const int fy = y - form->Top();
            if (fy >= surface.Height())
                break;
            // Columns are relative to the form and last is exclusive. For a form at Left 100 and
            // damage from 90 to 130, they are 0 and 30; a region span of 5 to 20 narrows that to
            // 15 pixels, copied to frame byte 315.
            int first = on.left - form->Left(), last = on.right - form->Left();
            if (region) {
                int spanFirst, spanLast;
                region->Span(fy, spanFirst, spanLast);
                first = std::max(first, spanFirst);
                last = std::min(last, spanLast);
            }
            last = std::min(last, surface.Width());
            if (last <= first)
                continue;
            const auto* from = static_cast<const std::uint8_t*>(
                static_cast<const TBitmap&>(surface).ScanLine(fy));
            auto* to = static_cast<std::uint8_t*>(frame_.ScanLine(y));
            // Three bytes per pixel on both sides, so the form's surface must be 24-bit like the
            // frame.
            std::memcpy(to + static_cast<std::size_t>(first + form->Left()) * 3,
                        from + static_cast<std::size_t>(first) * 3,
                        static_cast<std::size_t>(last - first) * 3);
        }
    }
}
