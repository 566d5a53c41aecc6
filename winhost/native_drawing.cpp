#include "winhost/native_host.h"

#include "panel/run/services.h"
#include "winhost/dib.h"
#include "winhost/native_memory.h"
#include "winhost/runtime.h"

namespace L = layout;
namespace S = layout::service;
using panel::Text;
using native::addressOf;
using native::at;

// ---- Drawing ---------------------------------------------------------------------

bool NativeHost::drawElement(HDC canvas, HDC source, int index) {
    const Element& e = elements_[index];
    int picture = -1, x = e.x, y = e.y;
    if (e.kind == L::element::kindSlider) {
        const bool placed =
            panel::sliderRow(e.y, *at<const int32_t>(e.varAddress + L::varBinding::currentValue), e.verticalScale, y) &&
            (!e.horizontalVarAddress ||
             panel::sliderRow(e.x, *at<const int32_t>(e.horizontalVarAddress + L::varBinding::currentValue),
                              e.horizontalScale, x));
        if (placed) picture = e.firstPicture;
    } else if (e.kind == L::element::kindIcon) {
        double result = 0;
        if (!callValueCallback(e, panel::kDefaultControlWord, result)) return false;
        const int k = panel::iconPicture(result, uint32_t(e.pictures));
        if (k >= 0) picture = e.firstPicture + k;
    }
    if (picture >= 0) {
        // Colour index 0 is transparent: the mask clears the picture's own
        // pixels, then the picture (black at index 0) is painted in.
        const Picture& p = pictures_[picture];
        SelectObject(source, p.mask);
        BitBlt(canvas, x, y, p.width, p.height, source, 0, 0, SRCAND);
        SelectObject(source, p.bitmap);
        BitBlt(canvas, x, y, p.width, p.height, source, 0, 0, SRCPAINT);
    }
    for (int i = index + 1; i < elementCount_; ++i)
        if (elements_[i].parent == index && !drawElement(canvas, source, i)) return false;
    return true;
}

bool NativeHost::draw(panel::PictureFacts& facts, const char* saveAs) {
    refreshBindings();
    const Element& root = elements_[0];
    const Picture& background = pictures_[root.firstPicture];
    const int width = background.width, height = background.height;
    BITMAPINFO bi = topDown32(width, height);
    void* bits = nullptr;
    HBITMAP canvasBitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC canvas = canvasBitmap ? CreateCompatibleDC(nullptr) : nullptr;
    HDC source = canvas ? CreateCompatibleDC(nullptr) : nullptr;
    Text why;
    if (!source) {
        const DWORD code = GetLastError();
        if (canvas) DeleteDC(canvas);
        if (canvasBitmap) DeleteObject(canvasBitmap);
        return fault(why.str("the host could not make a drawing surface (Windows error ").udec(code).ch(')'));
    }
    HGDIOBJ oldCanvas = SelectObject(canvas, canvasBitmap), oldSource = SelectObject(source, background.bitmap);
    SetTextColor(canvas, RGB(0, 0, 0));
    SetBkColor(canvas, RGB(255, 255, 255));
    BitBlt(canvas, root.x, root.y, width, height, source, 0, 0, SRCCOPY);
    bool ok = true;
    for (int i = 1; ok && i < elementCount_; ++i)
        if (elements_[i].parent == 0) ok = drawElement(canvas, source, i);
    GdiFlush();
    if (ok) {
        facts = {0, width, height, fingerprintBgra(static_cast<const uint8_t*>(bits), size_t(width) * size_t(height))};
        if (lastWidth_ != width || lastHeight_ != height) {
            rt::release(lastPixels_);
            lastPixels_ = static_cast<uint8_t*>(rt::allocate(size_t(width) * size_t(height) * 4));
            lastWidth_ = lastPixels_ ? width : 0;
            lastHeight_ = lastPixels_ ? height : 0;
        }
        if (lastPixels_)
            memcpy(lastPixels_, bits, size_t(width) * size_t(height) * 4);
        else
            ok = badFile(why.str("there is no memory to keep its picture"));
        if (ok && saveAs) {
            Text file;
            if (outDir_ && *outDir_) file.str(outDir_).ch('\\');
            file.str(saveAs);
            if (panel::lengthOf(saveAs) < 4 || !panel::sameText(saveAs + panel::lengthOf(saveAs) - 4, ".bmp")) file.str(".bmp");
            if (!writeBmp32(file.c_str(), static_cast<const uint8_t*>(bits), width, height, 1))
                ok = fault(why.str("cannot write ").str(file.c_str()));
        }
    }
    SelectObject(canvas, oldCanvas);
    SelectObject(source, oldSource);
    DeleteDC(canvas);
    DeleteDC(source);
    DeleteObject(canvasBitmap);
    return ok;
}
