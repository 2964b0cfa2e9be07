#pragma once

#include <string>
#include <vector>

namespace gamegen {

// One generated file: its name and its bytes.
struct TGeneratedFile {
    std::string Name;
    std::string Bytes;
};

// The sample game: the coding table "game.tbl" (UTF-8, format mode for the stop entry "\0" and
// the line break, an include of "symbols.tbl"), the included table "symbols.tbl" (UTF-16 with
// two-byte codes) and a few message files whose strings repeat across files. Every string
// extracts and builds back to the same bytes.
std::vector<TGeneratedFile> SampleGameFiles();

// Writes files into dir, made first when it does not exist.
void WriteFiles(const std::string& dir, const std::vector<TGeneratedFile>& files);

} // namespace gamegen
