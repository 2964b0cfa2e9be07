/*
 * Decodes and encodes by walking Table in order at each position and taking the first entry that
 * matches. ScanImportText turns bytes into text, writing unmatched bytes through RawByteText, and
 * stops after a stop entry or at maxLen. ScanExportText tries a byte-mask escape first, then the
 * entries, then DefaultBytes.
 */
#include "codingtable/codec.h"

#include "codingtable/byte_mask.h"

#include <cstring>

namespace codingtable {

namespace {

// Entries with no bytes never match: they would consume nothing and decoding would not advance.
bool BytesMatchAt(const TByteArray& bytes, const std::uint8_t* data, std::size_t remaining)
{
    if (bytes.empty() || bytes.size() > remaining || bytes[0] != data[0]) {
        return false;
    }
    return std::memcmp(bytes.data(), data, bytes.size()) == 0;
}

bool TextMatchesAt(const UString& entryText, const UString& text, std::size_t pos)
{
    // The subtraction relies on pos < text.size(), which the caller's loop keeps; the first-unit
    // test skips most entries before the compare.
    if (entryText.empty() || entryText.size() > text.size() - pos || entryText[0] != text[pos]) {
        return false;
    }
    return text.compare(pos, entryText.size(), entryText) == 0;
}

} // namespace

std::size_t ScanImportText(const TTable& table, const std::uint8_t* data, std::size_t size,
                           UString& text, const TLeadBytes& leadBytes, int maxLen, bool* stopped)
{
    const TByteMaskView mask = MaskOf(table);
    std::size_t pos = 0;
    bool stop = false;
    bool rawNext = false;
    // A maxLen of zero or less means no limit; an entry starting before maxLen is taken whole, so
    // the returned position may pass it.
    while (!stop && pos < size && (maxLen <= 0 || pos < static_cast<std::size_t>(maxLen))) {
        bool matched = false;
        if (!rawNext) {
            for (const TTableRecord& entry : table.Table) {
                if (!BytesMatchAt(entry.Bytes, data + pos, size - pos)) {
                    continue;
                }
                if (entry.Text != std::u16string_view(u"\0", 1)) {
                    text += entry.Text;
                }
                pos += entry.Bytes.size();
                stop = entry.Stop;
                matched = true;
                break;
            }
        }
        if (matched) {
            continue;
        }
        const std::uint8_t byte = data[pos];
        text += RawByteText(table.ByteFormat, mask, byte);
        // After an unmatched byte marked in leadBytes, the following byte is written raw without
        // trying entries; the !rawNext term ends the pair there, so the byte after it is matched
        // normally.
        rawNext = !rawNext && leadBytes[byte];
        ++pos;
    }
    if (stopped != nullptr) {
        *stopped = stop;
    }
    return pos;
}

std::size_t ScanExportText(const TTable& table, const UString& text, TByteArray& dest)
{
    const TByteMaskView mask = MaskOf(table);
    const std::size_t start = dest.size();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint8_t byte = 0;
        std::size_t consumed = 0;
        // Escapes win: text that reads both as an escape and as an entry is encoded as the escape.
        if (MatchByteMask(mask, std::u16string_view(text).substr(pos), byte, consumed)) {
            dest.push_back(byte);
            pos += consumed;
            continue;
        }
        bool matched = false;
        for (const TTableRecord& entry : table.Table) {
            if (TextMatchesAt(entry.Text, text, pos)) {
                dest.insert(dest.end(), entry.Bytes.begin(), entry.Bytes.end());
                pos += entry.Text.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            dest.insert(dest.end(), table.DefaultBytes.begin(), table.DefaultBytes.end());
            // Each unmatched UTF-16 unit costs one DefaultBytes, so a surrogate pair with no entry
            // gives it twice.
            ++pos;
        }
    }
    return dest.size() - start;
}

} // namespace codingtable
