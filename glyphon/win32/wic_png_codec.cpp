#include "glyphon/win32/wic_png_codec.h"

#include <cstddef>
#include <limits>
#include <objbase.h>
#include <vector>
#include <wincodec.h>
#include <windows.h>

namespace glyphon {

namespace {

// Holds one COM interface and releases it when it goes out of scope.
template <typename T> class TComRef {
public:
    TComRef() = default;
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    ~TComRef()
    {
        if (FPtr != nullptr) {
            FPtr->Release();
        }
    }

    T* operator->() const { return FPtr; }
    T* Get() const { return FPtr; }
    // For a call that hands out an interface; the one held before is released.
    T** Out()
    {
        if (FPtr != nullptr) {
            FPtr->Release();
            FPtr = nullptr;
        }
        return &FPtr;
    }

private:
    T* FPtr = nullptr;
};

// COM on the calling thread for one codec call. A thread the caller has not initialised gets a
// single-threaded apartment until the call ends; one that is initialised already (S_FALSE) keeps
// its apartment, with the count balanced again at the end. RPC_E_CHANGED_MODE means the thread
// lives in the multithreaded apartment, where the imaging objects work as well and nothing is to
// be undone.
class TComScope {
public:
    TComScope()
        : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))
    {
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;
    ~TComScope()
    {
        if (SUCCEEDED(FResult)) {
            CoUninitialize();
        }
    }

    bool Usable() const { return SUCCEEDED(FResult) || FResult == RPC_E_CHANGED_MODE; }

private:
    HRESULT FResult;
};

template <typename TError> void Check(HRESULT result)
{
    if (FAILED(result)) {
        throw TError();
    }
}

template <typename TError> void CreateFactory(TComRef<IWICImagingFactory>& factory)
{
    Check<TError>(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(factory.Out())));
}

fontdata::TBgrQuad FromWicColour(WICColor colour)
{
    return {static_cast<std::uint8_t>(colour & 0xFF),
            static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF), 0};
}

// The frame's pixels in its own format, rows one after another without padding beyond the byte.
std::vector<std::uint8_t> CopyPixels(IWICBitmapSource* source, UINT width, UINT height,
                                     UINT bitsPerPixel)
{
    const std::size_t stride = (std::size_t{width} * bitsPerPixel + 7) / 8;
    const std::size_t size = stride * height;
    if (size > std::numeric_limits<UINT>::max()) {
        throw EInvalidPng();
    }
    std::vector<std::uint8_t> pixels(size);
    Check<EInvalidPng>(source->CopyPixels(nullptr, static_cast<UINT>(stride),
                                          static_cast<UINT>(size), pixels.data()));
    return pixels;
}

// One index a byte from rows of bitsPerPixel-bit indices, the leftmost pixel in the high bits.
std::vector<std::uint8_t> UnpackIndices(const std::vector<std::uint8_t>& packed, UINT width,
                                        UINT height, UINT bitsPerPixel)
{
    if (bitsPerPixel == 8) {
        return packed;
    }
    const std::size_t stride = (std::size_t{width} * bitsPerPixel + 7) / 8;
    const unsigned perByte = 8 / bitsPerPixel;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    std::vector<std::uint8_t> indices;
    indices.reserve(std::size_t{width} * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = packed.data() + y * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned shift = 8 - bitsPerPixel * (1 + static_cast<unsigned>(x % perByte));
            indices.push_back(static_cast<std::uint8_t>((row[x / perByte] >> shift) & mask));
        }
    }
    return indices;
}

std::vector<fontdata::TBgrQuad> FramePalette(IWICImagingFactory* factory,
                                             IWICBitmapFrameDecode* frame)
{
    TComRef<IWICPalette> palette;
    Check<EInvalidPng>(factory->CreatePalette(palette.Out()));
    Check<EInvalidPng>(frame->CopyPalette(palette.Get()));
    UINT count = 0;
    Check<EInvalidPng>(palette->GetColorCount(&count));
    std::vector<WICColor> colours(count);
    UINT got = 0;
    Check<EInvalidPng>(palette->GetColors(count, colours.data(), &got));
    std::vector<fontdata::TBgrQuad> table;
    for (UINT i = 0; i < got && i < count; ++i) {
        table.push_back(FromWicColour(colours[i]));
    }
    return table;
}

// levels greys evenly from black to white, as a grey PNG of fewer than 16 bits a pixel means them.
std::vector<fontdata::TBgrQuad> GreyTable(unsigned levels)
{
    std::vector<fontdata::TBgrQuad> table;
    for (unsigned i = 0; i < levels; ++i) {
        const auto grey = static_cast<std::uint8_t>(i * 255 / (levels - 1));
        table.push_back({grey, grey, grey, 0});
    }
    return table;
}

// Bits a pixel of a palette or grey format whose pixels are indices; 0 for any other format.
struct TIndexFormat {
    const GUID* Format;
    UINT Bits;
    bool Grey;
};

constexpr TIndexFormat IndexFormats[] = {
    {&GUID_WICPixelFormat1bppIndexed, 1, false}, {&GUID_WICPixelFormat2bppIndexed, 2, false},
    {&GUID_WICPixelFormat4bppIndexed, 4, false}, {&GUID_WICPixelFormat8bppIndexed, 8, false},
    {&GUID_WICPixelFormatBlackWhite, 1, true},   {&GUID_WICPixelFormat2bppGray, 2, true},
    {&GUID_WICPixelFormat4bppGray, 4, true},     {&GUID_WICPixelFormat8bppGray, 8, true},
};

fontdata::TDibPicture TrueColourPicture(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame,
                                        UINT width, UINT height)
{
    TComRef<IWICFormatConverter> converter;
    Check<EInvalidPng>(factory->CreateFormatConverter(converter.Out()));
    Check<EInvalidPng>(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                             WICBitmapDitherTypeNone, nullptr, 0.0,
                                             WICBitmapPaletteTypeCustom));
    const std::vector<std::uint8_t> pixels = CopyPixels(converter.Get(), width, height, 32);
    std::vector<fontdata::TBgrQuad> colours;
    colours.reserve(std::size_t{width} * height);
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        // Alpha has no place in an editor colour.
        colours.push_back({pixels[i], pixels[i + 1], pixels[i + 2], 0});
    }
    return fontdata::TDibPicture::MakeTrueColor(static_cast<int>(width), static_cast<int>(height),
                                                32, std::move(colours));
}

} // namespace

fontdata::TDibPicture TWicPngCodec::ReadPng(std::span<const std::uint8_t> data) const
{
    if (data.size() > std::numeric_limits<DWORD>::max()) {
        throw EInvalidPng();
    }
    const TComScope com;
    if (!com.Usable()) {
        throw EInvalidPng();
    }
    TComRef<IWICImagingFactory> factory;
    CreateFactory<EInvalidPng>(factory);
    TComRef<IWICStream> stream;
    Check<EInvalidPng>(factory->CreateStream(stream.Out()));
    // The stream only reads the memory it is given.
    Check<EInvalidPng>(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()),
                                                    static_cast<DWORD>(data.size())));
    // The PNG decoder alone, so that data of another picture format is no PNG here either.
    TComRef<IWICBitmapDecoder> decoder;
    Check<EInvalidPng>(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out()));
    Check<EInvalidPng>(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
    TComRef<IWICBitmapFrameDecode> frame;
    Check<EInvalidPng>(decoder->GetFrame(0, frame.Out()));
    UINT width = 0;
    UINT height = 0;
    Check<EInvalidPng>(frame->GetSize(&width, &height));
    // The same limits as for BMP pictures, so no PNG makes a picture the editor would refuse.
    if (width == 0 || height == 0 || width > fontdata::MaxPictureSide ||
        height > fontdata::MaxPictureSide ||
        std::int64_t{width} * height > fontdata::MaxPicturePixels) {
        throw EInvalidPng();
    }
    WICPixelFormatGUID format{};
    Check<EInvalidPng>(frame->GetPixelFormat(&format));
    for (const TIndexFormat& known : IndexFormats) {
        if (!IsEqualGUID(format, *known.Format)) {
            continue;
        }
        std::vector<std::uint8_t> indices = UnpackIndices(
            CopyPixels(frame.Get(), width, height, known.Bits), width, height, known.Bits);
        std::vector<fontdata::TBgrQuad> table =
            known.Grey ? GreyTable(1u << known.Bits) : FramePalette(factory.Get(), frame.Get());
        return fontdata::TDibPicture::MakeIndexed(static_cast<int>(width), static_cast<int>(height),
                                                  known.Bits == 1 ? 1 : 8, std::move(table),
                                                  std::move(indices));
    }
    return TrueColourPicture(factory.Get(), frame.Get(), width, height);
}

common::TByteArray TWicPngCodec::WritePng(const fontdata::TBitmap8& bitmap) const
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        throw EPngWriteError();
    }
    const TComScope com;
    if (!com.Usable()) {
        throw EPngWriteError();
    }
    TComRef<IWICImagingFactory> factory;
    CreateFactory<EPngWriteError>(factory);
    TComRef<IStream> stream;
    Check<EPngWriteError>(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()));
    TComRef<IWICBitmapEncoder> encoder;
    Check<EPngWriteError>(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()));
    Check<EPngWriteError>(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    TComRef<IWICBitmapFrameEncode> frame;
    TComRef<IPropertyBag2> options;
    Check<EPngWriteError>(encoder->CreateNewFrame(frame.Out(), options.Out()));
    Check<EPngWriteError>(frame->Initialize(options.Get()));
    const auto width = static_cast<UINT>(bitmap.Width());
    const auto height = static_cast<UINT>(bitmap.Height());
    Check<EPngWriteError>(frame->SetSize(width, height));
    // The encoder answers with the format it will write; anything but indices would lose them.
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    Check<EPngWriteError>(frame->SetPixelFormat(&format));
    if (!IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) {
        throw EPngWriteError();
    }
    // All 256 entries, opaque, so an image editor sees the bitmap's whole colour table.
    std::vector<WICColor> colours;
    for (const fontdata::TBgrQuad& entry : bitmap.ColorTable()) {
        colours.push_back(0xFF000000u | (WICColor{entry.Red} << 16) | (WICColor{entry.Green} << 8) |
                          WICColor{entry.Blue});
    }
    TComRef<IWICPalette> palette;
    Check<EPngWriteError>(factory->CreatePalette(palette.Out()));
    Check<EPngWriteError>(
        palette->InitializeCustom(colours.data(), static_cast<UINT>(colours.size())));
    Check<EPngWriteError>(frame->SetPalette(palette.Get()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto row = bitmap.Row(y);
        // WritePixels only reads the row.
        Check<EPngWriteError>(frame->WritePixels(1, width, width, const_cast<BYTE*>(row.data())));
    }
    Check<EPngWriteError>(frame->Commit());
    Check<EPngWriteError>(encoder->Commit());

    STATSTG status{};
    Check<EPngWriteError>(stream->Stat(&status, STATFLAG_NONAME));
    if (status.cbSize.QuadPart > std::numeric_limits<ULONG>::max()) {
        throw EPngWriteError();
    }
    const auto size = static_cast<ULONG>(status.cbSize.QuadPart);
    common::TByteArray bytes(size);
    LARGE_INTEGER start{};
    Check<EPngWriteError>(stream->Seek(start, STREAM_SEEK_SET, nullptr));
    ULONG read = 0;
    Check<EPngWriteError>(stream->Read(bytes.data(), size, &read));
    if (read != size) {
        throw EPngWriteError();
    }
    return bytes;
}

} // namespace glyphon
