/*
 * Turns the character-art pictures of the action icons into arrays of 0xAARRGGBB pixels. Each icon
 * is IconSize strings of IconSize characters, one character a pixel, kept in a table indexed by
 * the icon numbers the actions use. ActionIconPixels reads an icon row after row and maps each
 * character through PixelOf. Numbers that no action uses hold an empty entry, which gives nothing.
 */
#include "glyphon/core/action_icons.h"

#include <cassert>
#include <cstddef>

namespace glyphon {

namespace {

// One character a pixel: a colour of the icons below, or a digit 1 to 7 for the arrow colour
// at that many eighths of full cover (the smoothed edges of the undo and redo arrows).
std::uint32_t PixelOf(char c)
{
    // The solid arrow 'a' and the shaded digits share this RGB, so the smoothed edges of the undo
    // and redo arrows differ from solid arrow pixels only in alpha.
    constexpr std::uint32_t ArrowRgb = 0x1446AA;
    switch (c) {
    case '.':
        // Fully transparent: alpha 0 as well as colour 0.
        return 0;
    case 'k': // ink
        return 0xFF282828;
    case 'a': // arrow
        // Full alpha over the shared arrow RGB.
        return 0xFF000000 | ArrowRgb;
    case 'w': // paper
        return 0xFFFFFFFF;
    case 's': // sky
        return 0xFF6EAAE6;
    case 'h': // hill
        return 0xFF3C963C;
    case 'y': // sun
        return 0xFFFADC3C;
    case 'b': // clipboard board
        return 0xFFAA783C;
    case 'g': // clipboard clip
        return 0xFF969696;
    case 'B': // disk
        return 0xFF2850A0;
    case 'l': // disk label
        return 0xFFBEBEBE;
    case 'o': // folder
        return 0xFFE6BE46;
    case 'O': // folder front
        return 0xFFFADC78;
    case 'r': // red mark
        return 0xFFC81E1E;
    default:
        assert(c >= '1' && c <= '7');
        // A digit n gives alpha n * 32, shifted into the top byte above the arrow RGB: '1' gives
        // 0x20, '4' gives 0x80 and '7' gives 0xE0, so each step is one eighth of 256.
        return static_cast<std::uint32_t>((c - '0') * 32) << 24 | ArrowRgb;
    }
}

using TIconArt = std::array<const char*, IconSize>;

// Indexed by icon number from 0 to LastIconIndex. The entries must stay in this order, because
// TActionDescription::Icon picks them by position; for example, Undo is 20 and Redo is 21. Every
// row string needs at least IconSize characters, since exactly that many are read from each row
// without a length check. An empty {} entry marks a number no action uses.
const TIconArt Icons[LastIconIndex + 1] = {
    // 0: New
    {{
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..kwwwwwwkwwk...",
        "..kwwwwwwkkkkk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
    }},
    // 1: Move Up
    {{
        "................",
        ".......a........",
        "......aaa.......",
        ".....aaaaa......",
        "....aaaaaaa.....",
        "...aaaaaaaaa....",
        "..aaaaaaaaaaa...",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        "................",
    }},
    // 2: Move Down
    {{
        "................",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        ".....aaaaa......",
        "..aaaaaaaaaaa...",
        "...aaaaaaaaa....",
        "....aaaaaaa.....",
        "....aaaaaa......",
        ".....aaaa.......",
        "......aa........",
        "................",
        "................",
        "................",
    }},
    // 3: Clear
    {{
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..krrwwwwkrrk...",
        "..krrrwwwrrrkk..",
        "..kwrrrwrrrwwk..",
        "..kwwrrrrrwwwk..",
        "..kwwwrrrwwwwk..",
        "..kwwrrrrrwwwk..",
        "..kwrrrwrrrwwk..",
        "..krrrwwwrrrwk..",
        "..krrwwwwwrrwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
    }},
    // 4: Save
    {{
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kBBkwwwwwwkBBk.",
        ".kBBkwwwwwwkBBk.",
        ".kBBkwwwwwwkBBk.",
        ".kBBkwwwwwwkBBk.",
        ".kBBkkkkkkkkBBk.",
        ".kBBBBBBBBBBBBk.",
        ".kBBBBBBBBBBBBk.",
        ".kBBkkkkkkkkBBk.",
        ".kBBkllllllkBBk.",
        ".kBBkllllllkBBk.",
        ".kBBkllllllkBBk.",
        ".kBBkllllllkBBk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    }},
    // 5: Open
    {{
        "................",
        "................",
        "kkkkkk..........",
        "kooook..........",
        "kkkkkkkkkkkkkk..",
        "kooooooooooook..",
        "kooooooooooook..",
        "kokkkkkkkkkkkkkk",
        "kkOOOOOOOOOOOOk.",
        "kkOOOOOOOOOOOOk.",
        "kkOOOOOOOOOOOOk.",
        "kOOOOOOOOOOOOk..",
        "kOOOOOOOOOOOOk..",
        "kOOOOOOOOOOOOk..",
        "kkkkkkkkkkkkkk..",
        "................",
    }},
    {}, // 6: unused
    // 7: Save To Bitmap
    {{
        "kkkkkkkkkkkk....",
        "kssssssssssk....",
        "kssssssssssk....",
        "ksyysssssssk....",
        "ksshsssshssk....",
        "kshhhsshhssk....",
        "kshhhhhhhhsk....",
        "khhhhhhhhhaaa...",
        "ksssssssssaaa...",
        "kkkkkkkkkkaaa...",
        "........aaaaaa..",
        ".........aaaa...",
        "..........aa....",
        "................",
        "................",
        "................",
    }},
    // 8: Move Left
    {{
        "................",
        "................",
        "......a.........",
        ".....aa.........",
        "....aaa.........",
        "...aaaaaaaaaaaa.",
        "..aaaaaaaaaaaaa.",
        "..aaaaaaaaaaaaa.",
        "...aaaaaaaaaaaa.",
        "....aaaaaaaaaaa.",
        ".....aa.........",
        "......a.........",
        "................",
        "................",
        "................",
        "................",
    }},
    // 9: Move Right
    {{
        "................",
        "................",
        ".......a........",
        ".......aa.......",
        ".......aaa......",
        ".aaaaaaaaaaa....",
        ".aaaaaaaaaaaa...",
        ".aaaaaaaaaaaa...",
        ".aaaaaaaaaaa....",
        ".aaaaaaaaaa.....",
        ".......aaa......",
        ".......aa.......",
        ".......a........",
        "................",
        "................",
        "................",
    }},
    // 10: Load From Bitmap
    {{
        "...........a....",
        "..........aaa...",
        ".........aaaaa..",
        "..........aaa...",
        "..........aaa...",
        "..........aaa...",
        "kkkkkkkkkkaaa...",
        "ksssssssssaaa...",
        "kssssssssssk....",
        "ksyysssssssk....",
        "ksshsssshssk....",
        "kshhhsshhssk....",
        "kshhhhhhhhsk....",
        "khhhhhhhhhsk....",
        "kssssssssssk....",
        "kkkkkkkkkkkk....",
    }},
    // 11: Flip Vertical
    {{
        "................",
        "...........kk...",
        ".........kkak...",
        ".......kkaaak...",
        ".....kkaaaaak...",
        "....kaaaaaaak...",
        "...kkkkkkkkkk...",
        "rrrr..rrrr..rrrr",
        "................",
        "...kkkkkkkkkk...",
        ".....kkwwwwwk...",
        ".......kwwwwk...",
        "........kkwwk...",
        "..........kkk...",
        "................",
        "................",
    }},
    // 12: Flip Horisontal
    {{
        ".......r........",
        ".......r........",
        ".......r........",
        "......kr.k......",
        ".....kk..k......",
        "....kak..kk.....",
        "....kakr.kk.....",
        "...kaakr.kwk....",
        "...kaakr.kwwk...",
        "..kaaakr.kwwk...",
        "..kaaak..kwwwk..",
        ".kaaaak..kwwwk..",
        ".kkkkkkr.kkkkk..",
        ".......r........",
        ".......r........",
        ".......r........",
    }},
    {}, // 13: unused
    // 14: Copy
    {{
        "kkkkkk..........",
        "kwwwwkk.........",
        "kwwwwkwk........",
        "kwwwwkwwk.......",
        "kwwwwkkkkkk.....",
        "kwwwwkwwwwkk....",
        "kwwwwkwwwwkwk...",
        "kwwwwkwwwwkwwk..",
        "kwwwwkwwwwkkkkk.",
        "kwwwwkwwwwwwwwk.",
        "kwwwwkwwwwwwwwk.",
        "kkkkkkwwwwwwwwk.",
        ".....kwwwwwwwwk.",
        ".....kwwwwwwwwk.",
        ".....kwwwwwwwwk.",
        ".....kkkkkkkkkk.",
    }},
    // 15: Paste
    {{
        "................",
        "....kkkkkk......",
        ".kkkkggggkkkk...",
        ".kbbkkkkkkbbk...",
        ".kbkkkkkkkkbk...",
        ".kbkwwwwwwkbk...",
        ".kbkwwwkkkkkk...",
        ".kbkwwwkwwwkk...",
        ".kbkwwwkwwwkwk..",
        ".kbkwwwkwwwkwwk.",
        ".kbkwwwkwwwkkkkk",
        ".kbkwwwkwwwwwwwk",
        ".kbkwwwkwwwwwwwk",
        ".kbkkkkkwwwwwwwk",
        ".kbbbbbkwwwwwwwk",
        ".kkkkkkkkkkkkkkk",
    }},
    {}, // 16: unused
    {}, // 17: unused
    // 18: Paste From Bitmap
    {{
        "................",
        "....kkkkkk......",
        ".kkkkggggkkkk...",
        ".kbbkkkkkkbbk...",
        ".kbkkkkkkkkbk...",
        ".kbkwwwwwwkbk...",
        ".kbkwwwwwwkbk...",
        ".kbkwwkkkkkkkkkk",
        ".kbkwwkssssssssk",
        ".kbkwwkssssssssk",
        ".kbkwwksyysshssk",
        ".kbkwwkshhhhhssk",
        ".kbkwwkshhhhhhsk",
        ".kbkkkkhhhhhhhsk",
        ".kbbbbkssssssssk",
        ".kkkkkkkkkkkkkkk",
    }},
    // 19: Copy To Bitmap
    {{
        "kkkkkk..........",
        "kwwwwkk.........",
        "kwwwwkwk........",
        "kwwwwkwwk.......",
        "kwwwwkkkkk......",
        "kwwwwwwwwk......",
        "kwwwwkkkkkkkkkkk",
        "kwwwwksssssssssk",
        "kwwwwksssssssssk",
        "kwwwwksyyssssssk",
        "kwwwwksshssshssk",
        "kkkkkkshhhshhssk",
        ".....kshhhhhhhsk",
        ".....khhhhhhhhsk",
        ".....ksssssssssk",
        ".....kkkkkkkkkkk",
    }},
    // 20: Undo
    {{
        "................",
        "................",
        ".....36aa63.....",
        "...16aaaaaa61...",
        "...6a621126a6...",
        "..4a6......6a4..",
        "..7a2......2a7..",
        "5aaaaa2.....aa..",
        "17aaa4.....2a7..",
        ".3aa7......6a4..",
        "..6a2....26a7...",
        "..14.....3a71...",
        "..........3.....",
        "................",
        "................",
        "................",
    }},
    // 21: Redo
    {{
        "................",
        "................",
        ".....36aa63.....",
        "...16aaaaaa61...",
        "...6a621126a6...",
        "..4a6......6a4..",
        "..7a2......2a7..",
        "..aa.....2aaaaa5",
        "..7a1.....4aaa71",
        "..4a6......7aa3.",
        "...7a62....2a6..",
        "...17a3.....41..",
        ".....3..........",
        "................",
        "................",
        "................",
    }},
};

} // namespace

std::optional<TIconPixels> ActionIconPixels(int index)
{
    // The null test on the first row picks out the {} entries (6, 13, 16 and 17), whose row
    // pointers are value-initialised to null.
    if (index < 0 || index > LastIconIndex || Icons[index][0] == nullptr) {
        return std::nullopt;
    }
    // Zero-initialised, although the loops below write every element.
    TIconPixels pixels{};
    for (std::size_t y = 0; y < IconSize; ++y) {
        // The row pointer is taken once per row; the inner loop reads its first IconSize
        // characters.
        const char* row = Icons[index][y];
        for (std::size_t x = 0; x < IconSize; ++x) {
            // Row-major from the top: pixel (x, y) goes to element y * IconSize + x. For example,
            // row 1, column 2 is element 18.
            pixels[y * IconSize + x] = PixelOf(row[x]);
        }
    }
    // Each call builds a fresh array from the art, so callers may keep or change the result
    // freely.
    return pixels;
}

} // namespace glyphon
