// The font file loader and saver. A refused file leaves the font state exactly as it was. A file
// that loads must save with its header byte for byte, one block per distinct glyph (the fast
// glyph matching agreeing with the plain search), and load again with the same glyphs as far as
// the saved rows reach: PackedWidth becomes Width rounded up to whole bytes, and pixels past it
// are not stored. A second save and load changes nothing more.
#include "common/format.h"
#include "fontdata/byte_io.h"
#include "fontdata/errors.h"
#include "fontdata/font_file.h"
#include "fontdata/glyph_match.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstring>

namespace {

using fontdata::TCharRecord;
using fontdata::TFontState;

bool SameRecord(const TCharRecord& a, const TCharRecord& b)
{
    return std::memcmp(&a, &b, sizeof(TCharRecord)) == 0;
}

bool SameState(const TFontState& a, const TFontState& b)
{
    return std::memcmp(&a.FontHeader, &b.FontHeader, sizeof a.FontHeader) == 0 &&
           a.Chars.size() == b.Chars.size() &&
           std::equal(a.Chars.begin(), a.Chars.end(), b.Chars.begin(), SameRecord) &&
           a.CurrentChar == b.CurrentChar && a.CellWidth == b.CellWidth &&
           a.CellHeight == b.CellHeight;
}

// A state that a refused load must leave alone, unlike anything a file loads.
const TFontState& MarkedState()
{
    static const TFontState marked = [] {
        TFontState state;
        state.FontHeader.GlyphHeight = 77;
        state.Chars.resize(3);
        state.Chars[1].Pixels[63][63] = 9;
        state.CurrentChar = 5;
        state.CellWidth = 32;
        state.CellHeight = 32;
        return state;
    }();
    return marked;
}

int StoredWidth(int width)
{
    return (width + 3) / 4;
}

bool AllZero(const std::uint8_t* pixels, std::size_t count)
{
    return std::all_of(pixels, pixels + count, [](std::uint8_t p) { return p == 0; });
}

// What a load gives of the glyphs of a file: rows past the height and pixels past PackedWidth
// are 0, absent glyphs are wholly 0.
void CheckLoadedGlyphs(const TFontState& state)
{
    const int height = state.FontHeader.GlyphHeight;
    FUZZ_CHECK(height >= 1 && height <= fontdata::MaxGlyphSize);
    FUZZ_CHECK(state.Chars.size() == state.FontHeader.GlyphCount);
    FUZZ_CHECK(state.CellWidth == fontdata::CellSizeForHeight(height));
    FUZZ_CHECK(state.CellHeight == state.CellWidth);
    for (const TCharRecord& rec : state.Chars) {
        FUZZ_CHECK(rec.Empty <= 1);
        FUZZ_CHECK(rec.Width <= fontdata::MaxGlyphSize);
        FUZZ_CHECK(rec.PackedWidth <= fontdata::MaxPackedWidth);
        FUZZ_CHECK(!rec.Empty || (rec.Width == 0 && rec.PackedWidth == 0));
        for (int y = 0; y < fontdata::MaxGlyphSize; ++y) {
            const std::size_t stored = !rec.Empty && y < height ? 4u * rec.PackedWidth : 0;
            const std::uint8_t* row = rec.Pixels[y];
            FUZZ_CHECK(std::all_of(row, row + stored, [](std::uint8_t p) { return p <= 3; }));
            FUZZ_CHECK(AllZero(row + stored, fontdata::MaxGlyphSize - stored));
        }
    }
}

void CheckSavedLayout(const common::TByteArray& file, const TFontState& state,
                      const std::vector<std::int32_t>& owners)
{
    const std::size_t count = state.FontHeader.GlyphCount;
    const std::size_t height = state.FontHeader.GlyphHeight;
    std::size_t size = fontdata::FontHeaderSize + 4 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t offset =
            fontdata::byte_io::ReadU32(file, fontdata::FontHeaderSize + 4 * i);
        if (owners[i] == fontdata::NoBlock) {
            FUZZ_CHECK(offset == 0);
            continue;
        }
        const auto owner = static_cast<std::size_t>(owners[i]);
        if (owner != i) {
            FUZZ_CHECK(offset ==
                       fontdata::byte_io::ReadU32(file, fontdata::FontHeaderSize + 4 * owner));
            continue;
        }
        // Blocks follow one another in the order of the glyphs that first use them.
        FUZZ_CHECK(offset == size);
        size += 2 + height * std::size_t(StoredWidth(state.Chars[i].Width));
    }
    FUZZ_CHECK(file.size() == size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    TFontState state = MarkedState();
    try {
        fontdata::LoadFont(state, file);
    } catch (const fontdata::EFontFileError&) {
        FUZZ_CHECK(SameState(state, MarkedState()));
        return 0;
    }
    FUZZ_CHECK(state.CurrentChar == MarkedState().CurrentChar);
    CheckLoadedGlyphs(state);
    const TFontState loaded = state;

    const int height = state.FontHeader.GlyphHeight;
    const std::vector<std::int32_t> owners =
        fontdata::FindFirstIdenticalGlyphs(state.Chars, height);
    FUZZ_CHECK(owners == fontdata::FindFirstIdenticalGlyphsPairwise(state.Chars));
    FUZZ_CHECK(owners == fontdata::FindFirstIdenticalGlyphs(state.Chars));

    const common::TByteArray saved = fontdata::BuildFontFile(state);
    FUZZ_CHECK(std::equal(saved.begin(), saved.begin() + fontdata::FontHeaderSize, data));
    CheckSavedLayout(saved, loaded, owners);

    TFontState reloaded;
    fontdata::LoadFont(reloaded, saved);
    FUZZ_CHECK(std::memcmp(&reloaded.FontHeader, &loaded.FontHeader, sizeof loaded.FontHeader) ==
               0);
    FUZZ_CHECK(reloaded.Chars.size() == loaded.Chars.size());
    for (std::size_t i = 0; i < loaded.Chars.size(); ++i) {
        const TCharRecord& before = loaded.Chars[i];
        const TCharRecord& after = reloaded.Chars[i];
        FUZZ_CHECK(after.Empty == before.Empty);
        FUZZ_CHECK(after.Width == before.Width);
        FUZZ_CHECK(after.PackedWidth == (before.Empty ? 0 : StoredWidth(before.Width)));
        // The save recomputed PackedWidth in the state too, for the glyphs with blocks of their
        // own.
        FUZZ_CHECK(owners[i] != static_cast<std::int32_t>(i) ||
                   state.Chars[i].PackedWidth == after.PackedWidth);
        for (int y = 0; y < fontdata::MaxGlyphSize; ++y) {
            const std::size_t stored = !before.Empty && y < height ? 4u * after.PackedWidth : 0;
            FUZZ_CHECK(std::equal(after.Pixels[y], after.Pixels[y] + stored, before.Pixels[y]));
            FUZZ_CHECK(AllZero(after.Pixels[y] + stored, fontdata::MaxGlyphSize - stored));
        }
    }

    TFontState again;
    fontdata::LoadFont(again, fontdata::BuildFontFile(reloaded));
    FUZZ_CHECK(SameState(again, reloaded));
    return 0;
}
