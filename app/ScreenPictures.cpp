/*
 * Makes the screen-size buffers and fills them from design pictures. Both functions read the
 * layout globals, so InitLayout has to run first.
 */
#include "ScreenPictures.h"

#include "Layout.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TJPEGImage.h"

#include <memory>

TBitmap* NewScreenBitmap() {
    // Held by unique_ptr until the fill is done, so a throw frees it; afterwards the caller owns
    // it.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(screenRect.Width(), screenRect.Height());
    bitmap->Canvas()->Brush.Color = clBlack;
    bitmap->Canvas()->FillRect(screenRect);
    return bitmap.release();
}

void CopyDesignPicture(const AnsiString& fileName, std::initializer_list<TBitmap*> targets) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(fileName);
    TBitmap picture;
    picture.Assign(&jpeg);
    for (TBitmap* target : targets)
        target->Canvas()->CopyRect(layoutRect, picture.Canvas(), designRect);
}
