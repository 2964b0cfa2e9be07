#include "textset/round_trip.h"

#include "common/encoding.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace textset {

namespace {

// Why a string's text does not come back, in the translator's words. readBack is null when the
// read-back text holds nothing in its place.
std::string LostReason(const TGameTextSet& set, const UString& text, const UString* readBack,
                       bool readable)
{
    if (text.rfind(set.ItemPrefix, 0) == 0 ||
        text.rfind(set.StringsSeparator + set.ItemPrefix, 0) == 0) {
        return "it begins with \"" + common::Utf16ToNarrow(set.ItemPrefix) +
               "\", which the text file takes for the start of a message file";
    }
    if (text.find(set.StringsEndDelimiter) != UString::npos) {
        return "it holds the end mark \"" +
               common::Utf16ToNarrow(set.StringsEndDelimiter.substr(1)) +
               "\" at the start of a line, which the text file takes for the end of the string";
    }
    if (text.find(u'\r') != UString::npos) {
        return "it holds a carriage return, which the text file turns into a line break";
    }
    if (text.find(u'\u2028') != UString::npos) {
        return "it holds a line separator (U+2028), which the text file turns into a line break";
    }
    if (!readable) {
        return "another string breaks the text file, so that the build refuses it";
    }
    if (readBack == nullptr) {
        return "an earlier string breaks the text file, so that this one is lost";
    }
    if (*readBack != text) {
        return "the text file does not carry its text unchanged";
    }
    if (!set.MaskPrefix.empty() && text.find(set.MaskPrefix) != UString::npos) {
        return "the table gives other bytes for its text: it holds text that reads as a "
               "raw-byte escape, or two codes of the table share one text";
    }
    return "the table gives other bytes for its text: two codes of the table share one text, "
           "or the string ends with other stop data than the table's first";
}

bool SameBytes(std::string_view original, const common::TByteArray& bytes)
{
    return original.size() == bytes.size() &&
           std::equal(original.begin(), original.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

} // namespace

std::vector<TLostString>
FindLostStrings(TGameTextSet& set, std::string_view text, bool optimized,
                std::string_view optimData,
                const std::vector<std::vector<std::string_view>>& originals)
{
    TGameTextSet back(nullptr);
    back.Table = set.Table;
    back.TableChanged();
    common::TByteArray questionMark;
    back.TextToBytes(u"?", questionMark);
    back.DefaultBytes = questionMark;
    bool readable = true;
    try {
        if (optimized) {
            back.LoadOptimDataFromBytes(optimData);
        }
        back.LoadTextFromBytes(text, optimized);
    } catch (const std::exception&) {
        readable = false;
    }
    // The build writes each item to the file of its name; the first item of a name is the one
    // compared.
    std::unordered_map<std::string, int> backItems;
    for (int i = back.ItemCount() - 1; readable && i >= 0; --i) {
        backItems[back.Item(i).Name] = i;
    }
    std::vector<TLostString> lost;
    common::TByteArray bytes;
    for (int i = 0; i < set.ItemCount() && static_cast<std::size_t>(i) < originals.size(); ++i) {
        const TGameText& item = set.Item(i);
        const std::vector<std::string_view>& itemOriginals = originals[static_cast<std::size_t>(i)];
        const auto found = backItems.find(item.Name);
        const int backItem = found == backItems.end() ? -1 : found->second;
        // Once a string breaks the text file's structure, the later strings of its item are
        // read from the wrong places: a loss among them is blamed on the break.
        bool broken = false;
        for (int j = 0; j < item.Count() && static_cast<std::size_t>(j) < itemOriginals.size();
             ++j) {
            const UString* readBack = nullptr;
            bool same = false;
            if (backItem >= 0 && j < back.Item(backItem).Count()) {
                try {
                    readBack = &back.StringRef(backItem, j);
                    bytes.clear();
                    back.ExportString(&bytes, *readBack, true);
                    same = SameBytes(itemOriginals[static_cast<std::size_t>(j)], bytes);
                } catch (const std::exception&) {
                    readBack = nullptr;
                }
            }
            if (same) {
                continue;
            }
            std::string reason =
                LostReason(set, set.StringRef(i, j), broken ? nullptr : readBack, readable);
            broken = broken || reason.find("text file") != std::string::npos;
            lost.push_back({i, j, std::move(reason)});
        }
    }
    return lost;
}

} // namespace textset
