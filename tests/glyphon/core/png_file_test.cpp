/*
 * Tests how glyph and sheet pictures choose between PNG and BMP: the file name picks the format
 * written, and the leading bytes pick the format read. The editor fixture is built with a fake
 * codec, a failing codec or no codec at all. Each test drives the editor's save and load commands
 * through answered file dialogs. It then counts the codec's reads and writes and checks the glyphs
 * and files left behind.
 */
#include "glyphon/core/png_file.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace glyphon {
namespace {

using test::TEditorFixture;
using test::TFakePngCodec;

TEST(PngFileTest, TheNameDecidesTheFormatWrittenAndTheSignatureTheFormatRead)
{
    const std::pair<const char*, bool> names[] = {
        {"a.png", true}, {"a.PNG", true},      {"a.Png", true}, {"a.bmp", false},
        {"png", false},  {"a.png.bmp", false}, {".png", true}};
    for (const auto& [name, png] : names) {
        EXPECT_EQ(IsPngFileName(name), png) << name;
    }
    const std::pair<common::TByteArray, bool> data[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, true},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}, true},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, false},
        {{0x89, 'P', 'N', 'G', '\n', '\n', 0x1A, '\n'}, false},
        {{'B', 'M', 0, 0, 0, 0, 0, 0}, false},
        {{}, false}};
    for (const auto& [bytes, png] : data) {
        EXPECT_EQ(IsPngData(bytes), png) << bytes.size() << " bytes";
    }
}

TEST(PngFileTest, GlyphAndSheetGoOutAndBackThroughTheCodec)
{
    test::TTempDir dir;
    const TFakePngCodec codec;
    TEditorFixture f(&codec);
    f.UseCellSize(16);
    // Colours 0 to 3 only, which the single glyph's colour matching gives back as they were.
    for (int g = 0; g < 256; ++g) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                f.Glyph(g).Pixels[y][x] = static_cast<std::uint8_t>((x * 3 + y * 5 + g) % 4);
            }
        }
    }
    const fontdata::TChars original = f.State().Font.Chars;

    // A ".png" name writes through the codec what a BMP would hold.
    f.Editor.SelectChar(5);
    f.Dialogs.Answer(dir.File("glyph.png"));
    f.Editor.EditSaveToBitmap();
    EXPECT_EQ(codec.Writes, 1);
    // The PNG file holds the codec's encoding of CharDIB, the same bitmap that a BMP save would
    // write.
    EXPECT_EQ(test::ReadBytes(dir.File("glyph.png")), codec.WritePng(f.State().CharDIB));
    f.Dialogs.Answer(dir.File("sheet.png"), 2);
    f.Editor.EditSaveAllToBitmap();
    EXPECT_TRUE(std::filesystem::exists(dir.File("sheet.png")));
    f.Dialogs.Answer(dir.File("sheet.bmp"));
    f.Editor.EditSaveAllToBitmap();
    EXPECT_EQ(codec.Writes, 3) << "a BMP is not the codec's";

    for (int g = 0; g < 256; ++g) {
        f.Editor.SelectChar(g);
        f.Editor.EditClear();
    }
    f.Dialogs.Answer(dir.File("sheet.png"));
    f.Editor.EditLoadAllFromBitmap();
    f.Editor.SelectChar(6);
    f.Dialogs.Answer(dir.File("glyph.png"));
    f.Editor.EditLoadFromBitmap();
    EXPECT_EQ(codec.Reads, 2);
    ASSERT_TRUE(f.Dialogs.Messages.empty());
    for (int g = 0; g < 256; ++g) {
        // Glyph 5's file was loaded into glyph 6, so glyph 6 must come back as glyph 5 was, and
        // every other glyph as itself.
        const int from = g == 6 ? 5 : g;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(f.Glyph(g).Pixels[y][x],
                          original[static_cast<std::size_t>(from)].Pixels[y][x])
                    << g << ": " << x << ", " << y;
            }
        }
    }
}

TEST(PngFileTest, WithoutAWorkingCodecNothingIsWrittenOrRead)
{
    test::TTempDir dir;
    TFakePngCodec failing;
    failing.FailWrites = true;
    TEditorFixture withFailing(&failing);
    TEditorFixture without;
    test::WriteBytes(dir.File("old.png"), {1, 2, 3});
    // A failing codec and a missing codec must both throw before any file is made or replaced,
    // even after the replace prompt is answered yes.
    for (TEditorFixture* f : {&withFailing, &without}) {
        f->UseCellSize(8);
        f->Dialogs.Answer(dir.File("new.png"));
        EXPECT_THROW(f->Editor.EditSaveToBitmap(), EPngWriteError);
        f->Dialogs.Answer(dir.File("old.png"));
        f->Dialogs.YesNoAnswers.push_back(true); // replace it
        EXPECT_THROW(f->Editor.EditSaveAllToBitmap(), EPngWriteError);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.png")));
    EXPECT_EQ(test::ReadBytes(dir.File("old.png")), (common::TByteArray{1, 2, 3}));

    // PNG data is never taken for a BMP when no codec can read it.
    test::WriteBytes(dir.File("glyph.png"), TFakePngCodec().WritePng(fontdata::TBitmap8(8, 8)));
    without.Glyph(0).Pixels[1][1] = 2;
    const fontdata::TChars before = without.State().Font.Chars;
    without.Dialogs.Answer(dir.File("glyph.png"));
    EXPECT_THROW(without.Editor.EditLoadFromBitmap(), EInvalidPng);
    // The failed load leaves every glyph as it was.
    EXPECT_TRUE(test::SameGlyphs(without.State().Font.Chars, before));
}

} // namespace
} // namespace glyphon
