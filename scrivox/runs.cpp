#include "scrivox/runs.h"

#include "common/encoding.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/format.h"
#include "common/line_list.h"
#include "common/on_exit.h"
#include "textlayout/text_layout.h"
#include "textset/game_text_set.h"
#include "textset/message_file.h"
#include "textset/optim_data.h"
#include "textset/round_trip.h"
#include "textset/text_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace scrivox {

namespace fs = std::filesystem;
using common::TOnExit;

namespace {

bool HasMessageSuffix(const std::string& name)
{
    static constexpr std::string_view Suffix = ".msg";
    if (name.size() < Suffix.size()) {
        return false;
    }
    return std::equal(Suffix.begin(), Suffix.end(), name.end() - Suffix.size(), [](char a, char b) {
        return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
    });
}

// Item names come from the text file or the optimize data file, which users edit and pass
// around; a name that is a path ("../x.msg", "/etc/x") would make the build write outside dir.
// Extracting only ever makes plain names, so the build takes nothing else.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
#ifdef _WIN32
    // A name Windows takes for a device (CON, NUL, COM1.msg) or cannot hold (a "?", a trailing
    // dot) would fail only when the built files replace the old ones.
    if (name.back() == '.' || name.back() == ' ') {
        return false;
    }
    std::string device = name.substr(0, name.find('.'));
    while (!device.empty() && device.back() == ' ') {
        device.pop_back();
    }
    for (char& c : device) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    static const std::string_view Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(Devices), std::end(Devices), device) != std::end(Devices) ||
        (device.size() == 4 && (device.rfind("COM", 0) == 0 || device.rfind("LPT", 0) == 0) &&
         device[3] >= '0' && device[3] <= '9')) {
        return false;
    }
#endif
    return std::none_of(name.begin(), name.end(), [](char c) {
#ifdef _WIN32
        if (c == ':' || (static_cast<unsigned char>(c) < 0x20) ||
            std::string_view("<>\"|?*").find(c) != std::string_view::npos) {
            return true;
        }
#endif
        return c == '\0' || common::IsPathSeparator(c);
    });
}

} // namespace

std::vector<std::string> ListMessageFiles(const std::string& dir)
{
    std::vector<std::string> names = common::ListFiles(dir, HasMessageSuffix);
    std::sort(names.begin(), names.end());
    return names;
}

void RefuseClashingFiles(const std::vector<TNamedFile>& files, const common::TLogProc& logProc)
{
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].Name.empty()) {
            continue;
        }
        const auto [found, added] = seen.try_emplace(common::FileKey(files[i].Name), i);
        if (!added) {
            const TNamedFile& first = files[found->second];
            throw common::ECreateError("The %s %s and the %s %s are the same file!",
                                       {first.Role, first.Name, files[i].Role, files[i].Name},
                                       logProc);
        }
    }
}

namespace {

// The files every run names on its command line.
std::vector<TNamedFile> CommandLineFiles(const TCommandLine& commandLine)
{
    std::vector<TNamedFile> files = {{"text file", commandLine.Text},
                                     {"coding table", commandLine.Table}};
    if (commandLine.HasOptimizeData()) {
        files.push_back({"optimize data file", commandLine.OptimizeData});
    }
    return files;
}

// The command line's files with the table's included files and the message files.
std::vector<TNamedFile> AllFiles(const TCommandLine& commandLine, const codingtable::TTable& table,
                                 const std::vector<std::string>& messageNames)
{
    std::vector<TNamedFile> files = CommandLineFiles(commandLine);
    // A table may include one file twice (two tables that include a third): only read, it
    // clashes with nothing, and is listed once.
    std::unordered_set<std::string> tables = {common::FileKey(commandLine.Table)};
    for (std::size_t i = 1; i < table.LoadedFiles.size(); ++i) {
        if (tables.insert(common::FileKey(table.LoadedFiles[i])).second) {
            files.push_back({"included table", table.LoadedFiles[i]});
        }
    }
    for (const std::string& name : messageNames) {
        files.push_back({"message file", commandLine.Dir + name});
    }
    return files;
}

// Item names go into the text file's headers and the optimize data's lines, and must come back
// from them as they were.
void RefuseNameTheTextCannotCarry(const std::string& name, const common::TLogProc& logProc)
{
    const char* reason = nullptr;
    if (name.find_first_of(",]") != std::string::npos) {
        reason = "a comma or \"]\" ends the name in the text file";
    } else if (name.find_first_of("\r\n") != std::string::npos ||
               name.find("\xE2\x80\xA8") != std::string::npos) {
        reason = "a line break cuts the name in the text file";
    } else if (!name.empty() && name[0] == '#') {
        reason = "a name starting with \"#\" reads as an item number";
    } else if (common::Utf16ToNarrow(common::NarrowToUtf16(name)) != name) {
        reason = "its characters do not come back through the text file's encoding";
    }
    if (reason != nullptr) {
        throw common::ECreateError("The message file name %s cannot go into the text file: %s!",
                                   {name, reason}, logProc);
    }
}

void WarnAboutStringsThatDoNotComeBack(const textset::TGameTextSet& set,
                                       const std::vector<textset::TLostString>& lost,
                                       TConsole& console)
{
    // What the build would say about the files is summed up in these warnings.
    for (const textset::TLostString& string : lost) {
        console.WriteLog(common::Format("%s, string %d will not come back as it was: %s",
                                        {set.Item(string.Item).Name, string.Index, string.Reason}),
                         common::WarningLevel);
    }
    if (!lost.empty()) {
        const bool one = lost.size() == 1;
        console.WriteLog(
            common::Counted(static_cast<std::int64_t>(lost.size()), "string", "strings") +
                (one ? " will not come back as it was" : " will not come back as they were") +
                " when the text file is built",
            common::WarningLevel);
    }
}

// Hands the items that the extract decodes to the thread beside it, one at a time, so that the
// duplicate search follows the decoding instead of waiting for its end. Whenever that thread has
// caught up with the decoding, it makes the text file of the items it has searched; once the
// decoding is done, the decoding thread makes the rest of the text itself, right behind the
// search. Without optimize data, an item counts as searched once it is decoded.
class TItemHandOver {
public:
    explicit TItemHandOver(textset::TTextFileMaker& maker)
        : FMaker(maker)
    {
    }

    // Items 0..count-1 are decoded.
    void Publish(int count)
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FReady = count;
        }
        FChanged.notify_all();
    }

    // No more items come: the decoding ended, or failed.
    void Close()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FClosed = true;
        }
        FChanged.notify_all();
    }

    // On the thread beside: the first done items are searched. Waits until more than done items
    // are decoded or no more come, making text meanwhile, and returns how many are (a few more
    // than done at most, so that the decoding thread learns soon what is searched).
    int Wait(int done)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FSearched = done;
        FChanged.notify_all();
        for (;;) {
            if (FReady > done) {
                return std::min(FReady, done + SearchStep);
            }
            if (FClosed) {
                return FReady;
            }
            if (!FMainMakes && FTextMade < FSearched) {
                MakeText(lock, std::min(FSearched, FTextMade + TextStep));
                continue;
            }
            FChanged.wait(lock);
        }
    }

    // On the thread beside, when it stops, however it stops.
    void SearchEnded()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FSearchEnded = true;
        }
        FChanged.notify_all();
    }

    // On the decoding thread, once the decoding is done: makes the text of the items that the
    // thread beside has not, each once it is searched. Stops early when the search stopped early.
    void MakeRestOfText()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FMainMakes = true;
        FChanged.wait(lock, [this] { return !FMaking; });
        while (FTextMade < FReady) {
            FChanged.wait(lock, [this] { return FSearched > FTextMade || FSearchEnded; });
            if (FSearched <= FTextMade) {
                return;
            }
            MakeText(lock, FSearched);
        }
    }

private:
    static constexpr int SearchStep = 16;
    static constexpr int TextStep = 8;

    // Makes the text of the items from FTextMade to to, with the lock let go meanwhile.
    void MakeText(std::unique_lock<std::mutex>& lock, int to)
    {
        const int from = FTextMade;
        FMaking = true;
        lock.unlock();
        bool made = false;
        const TOnExit relock([&] {
            lock.lock();
            FMaking = false;
            FTextMade = made ? to : FTextMade;
            FChanged.notify_all();
        });
        FMaker.AddItems(from, to);
        made = true;
    }

    textset::TTextFileMaker& FMaker;
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FReady = 0;
    bool FClosed = false;
    int FSearched = 0;
    bool FSearchEnded = false;
    // The items whose text is made, and whether one thread is making more.
    int FTextMade = 0;
    bool FMaking = false;
    bool FMainMakes = false;
};

// Starts work on a thread of its own, which keeps the stop signals from itself; where the system
// gives no more threads, the work runs on the thread that waits for it, when it waits.
template <typename TWork> std::future<void> Beside(TWork work)
{
    const std::thread::id starter = std::this_thread::get_id();
    return std::async(std::launch::async | std::launch::deferred, [starter, work]() {
        if (std::this_thread::get_id() != starter) {
            common::KeepStopSignalsFromThisThread();
        }
        work();
    });
}

// Beside, in the form that common::ShareWithBeside and the round trip take.
std::future<void> BesideWork(std::function<void()> work)
{
    return Beside(std::move(work));
}

// Reads every message file before decoding starts, so that the duplicate search can be sized for
// all the strings; a file that cannot be read is reported when the decoding reaches it, as if it
// were read then (every file before it is read; files after it may be). Two threads read, a file
// at a time, as the second would otherwise wait for the first string. Returns the strings the
// files' headers count.
std::size_t ReadMessageFiles(const std::string& dir, const std::vector<std::string>& names,
                             std::vector<std::string>& files,
                             std::vector<std::exception_ptr>& readErrors)
{
    files.resize(names.size());
    readErrors.resize(names.size());
    std::atomic<std::size_t> next(0);
    // The first file that could not be read: the files are taken in order, so each one before it
    // has been taken, and is read.
    std::atomic<std::size_t> firstFailed(names.size());
    std::atomic<std::size_t> strings(0);
    const auto read = [&] {
        std::size_t counted = 0;
        for (std::size_t i = 0; (i = next.fetch_add(1)) < firstFailed.load();) {
            try {
                files[i] = common::ReadFileBytes(dir + names[i]);
            } catch (...) {
                readErrors[i] = std::current_exception();
                std::size_t failed = firstFailed.load();
                while (i < failed && !firstFailed.compare_exchange_weak(failed, i)) {
                }
                break;
            }
            counted += textset::MessageStringCount(
                reinterpret_cast<const std::uint8_t*>(files[i].data()), files[i].size());
        }
        strings += counted;
    };
    common::ShareWithBeside(read, names.size() > 1 ? BesideWork : common::TRunBeside());
    return strings;
}

} // namespace

void RunExtract(const TCommandLine& commandLine, TConsole& console)
{
    RefuseClashingFiles(CommandLineFiles(commandLine), console.LogProc());
    {
        textset::TGameTextSet set(console.LogProc());
        set.LoadTableFromFile(commandLine.Table, false);
        const std::vector<std::string> names = ListMessageFiles(commandLine.Dir);
        if (names.empty()) {
            return;
        }
        RefuseClashingFiles(AllFiles(commandLine, set, names), console.LogProc());
        for (const std::string& name : names) {
            RefuseNameTheTextCannotCarry(name, console.LogProc());
        }
        // The files' bytes stay for the round trip, which compares every string with them.
        std::vector<std::string> files;
        std::vector<std::exception_ptr> readErrors;
        const std::size_t strings = ReadMessageFiles(commandLine.Dir, names, files, readErrors);
        std::vector<std::vector<std::string_view>> originals(names.size());
        const bool optimizing = commandLine.HasOptimizeData();
        const int count = static_cast<int>(names.size());
        set.ReserveItems(names.size());
        // What the build ends every string with, and so writes as each entry's first string.
        const int stop = set.StopData(0);
        const std::string stopBytes =
            stop < 0 ? std::string()
                     : std::string(set.Table[static_cast<std::size_t>(stop)].Bytes.begin(),
                                   set.Table[static_cast<std::size_t>(stop)].Bytes.end());

        // The duplicate search runs on its own thread, an item behind the decoding, and the text
        // file is made there an item at a time as soon as the item's links are final (without
        // optimize data, that thread only makes the text). It writes to no log: the search's
        // progress lines are written once it is done, where they would stand had it run after
        // the decoding, and the text's error comes where the text would have been made.
        // The text's room is reserved for a unit per byte of the files and every string's end mark
        // with its line breaks doubled; a text that outgrows it is moved once or twice.
        std::size_t textBound = 1;
        for (std::size_t i = 0; i < names.size(); ++i) {
            textBound += files[i].size() + names[i].size() + 32;
        }
        textBound += 2 * strings * (set.StringsEndDelimiter.size() + set.StringsSeparator.size());
        textset::TTextFileMaker maker(set, textBound);
        TItemHandOver handOver(maker);
        // Once every item is searched, the same thread makes the optimize data (which ends the
        // search's part: searchDone) and reads it back for the round trip (optimLoaded), then
        // encodes the strings from their own texts as the build will. This thread encodes too
        // until the optimize data is read back, reads the text back, and joins the encoding.
        std::optional<textset::TRoundTrip> roundTrip;
        std::string optimData;
        std::promise<void> searchEnd;
        std::future<void> searchDone = searchEnd.get_future();
        std::atomic<bool> optimLoaded(false);
        // Set when this thread leaves the run early, so that the second one stops encoding.
        std::atomic<bool> abandoned(false);
        std::future<void> searched = Beside([&] {
            try {
                {
                    const TOnExit ended([&handOver] { handOver.SearchEnded(); });
                    const auto ready = [&handOver](int done) { return handOver.Wait(done); };
                    if (optimizing) {
                        textset::OptimizeAsItemsCome(set, strings, ready);
                    } else {
                        for (int done = 0, more = 0; (more = ready(done)) > done; done = more) {
                        }
                    }
                }
                // Made before the decoding let the search end, when the decoding did not fail.
                if (roundTrip && optimizing) {
                    optimData = set.SaveOptimDataToBytes();
                }
            } catch (...) {
                searchEnd.set_exception(std::current_exception());
                return;
            }
            searchEnd.set_value();
            {
                // However this ends, the first thread then stops waiting for the optimize data.
                const TOnExit loaded([&optimLoaded] {
                    optimLoaded = true;
                    optimLoaded.notify_all();
                });
                if (roundTrip && optimizing) {
                    roundTrip->LoadOptimData(optimData);
                }
            }
            if (roundTrip) {
                roundTrip->EncodeOwnTexts(&abandoned);
            }
        });
        const TOnExit abandon([&abandoned] { abandoned = true; });
        // Where the system gave no thread, the search runs when it is waited for.
        const bool searchWaits =
            searched.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
        {
            // The search ends when the decoding stops, however it stops.
            const TOnExit close([&handOver] { handOver.Close(); });
            for (int i = 0; i < count; ++i) {
                const auto at = static_cast<std::size_t>(i);
                console.WriteLine(names[at]);
                if (readErrors[at]) {
                    std::rethrow_exception(readErrors[at]);
                }
                set.AddItem(names[at]);
                const auto* data = reinterpret_cast<const std::uint8_t*>(files[at].data());
                textset::ExtractMessageFile(set, data, files[at].size(), &originals[at]);
                handOver.Publish(i + 1);
                const std::string layout = textset::MessageLayoutDifference(
                    data, files[at].size(), originals[at], stopBytes);
                if (!layout.empty()) {
                    console.WriteLog(names[at] + " will not come back byte for byte: " + layout,
                                     common::WarningLevel);
                }
            }
            roundTrip.emplace(set, originals);
        }

        // Both files are written in full before either replaces its old file, so a failed run
        // leaves the old pair together.
        common::TFileReplacement replacement;
        if (optimizing) {
            console.WriteLine("Optimizing...");
        }
        if (!searchWaits) {
            handOver.MakeRestOfText();
        } else {
            // Runs the search, and all that follows it on that thread, here and now.
            searched.wait();
        }
        try {
            searchDone.get();
        } catch (const common::ECreateError& error) {
            throw common::ECreateError(error.LoggedText(), console.LogProc());
        }
        if (searchWaits) {
            handOver.MakeRestOfText();
        }
        if (optimizing) {
            // The console's progress never asks to stop.
            for (int i = 0; i < count; ++i) {
                console.WriteProgress(i, count, names[static_cast<std::size_t>(i)]);
            }
        }

        if (optimizing) {
            try {
                replacement.Stage(commandLine.OptimizeData, optimData);
            } catch (const std::exception& error) {
                // The message names neither the file nor the cause: both follow it.
                common::ECreateError saving("Error saving file!", console.LogProc());
                console.WriteLog(error.what(), common::ErrorLevel);
                throw saving;
            }
        }
        std::u16string text = maker.Finish();
        replacement.Stage(commandLine.Text, common::UnitBytes(text));
        // The round trip reads the text as the build decodes it, decoded where the file's units
        // lie: they are not needed beside it.
        const std::size_t textBytes = 2 * text.size();
        common::UString lfText = common::DecodeLfTextInPlace(std::move(text), textBytes);
        // The text is read back once the second thread has read the optimize data back; the
        // strings' encoding goes on on both threads meanwhile.
        roundTrip->EncodeOwnTexts(&optimLoaded);
        optimLoaded.wait(false);
        roundTrip->ReadText(lfText, optimizing, optimData);
        roundTrip->EncodeOwnTexts();
        searched.get();
        // The round trip shares the strings' comparison with the second thread.
        WarnAboutStringsThatDoNotComeBack(
            set, roundTrip->Check(lfText, optimizing, optimData, BesideWork), console);
        // The second thread lets go of what the run holds while the new files replace the old.
        std::future<void> parting = Beside([&] {
            roundTrip.reset();
            common::UString().swap(lfText);
            set.Clear();
            std::vector<std::vector<std::string_view>>().swap(originals);
            std::vector<std::string>().swap(files);
        });
        replacement.Commit();
        common::IgnoreGoneOutputFromNowOn();
        parting.get();
    }
    console.WriteLine("Done!");
}

namespace {

// How many unlinked strings the optimize data may ask for: the text file's end marks (in any of
// the encodings it may come in) with some room, so that a count slightly off still reaches the
// text loader's precise message.
std::int64_t CountTextBlocks(std::string_view bytes)
{
    // One pass from brace to brace: the marks in UTF-16 start with a zero byte that the text
    // holds at every other place, so searching for each mark on its own would stop everywhere.
    std::int64_t narrow = 0;
    std::int64_t little = 0;
    std::int64_t big = 0;
    for (std::size_t at = bytes.find('{'); at != std::string_view::npos;
         at = bytes.find('{', at + 1)) {
        const std::string_view rest = bytes.substr(at);
        narrow += rest.substr(0, 3) == "{E}" ? 1 : 0;
        little += rest.substr(0, 6) == std::string_view("{\0E\0}\0", 6) ? 1 : 0;
        big +=
            at > 0 && bytes[at - 1] == '\0' && rest.substr(0, 5) == std::string_view("{\0E\0}", 5)
                ? 1
                : 0;
    }
    return std::max({narrow, little, big}) + 65536;
}

} // namespace

void ReadTextAsBuilt(const TCommandLine& commandLine, TConsole& console, textset::TGameTextSet& set,
                     TBuildInput& reached)
{
    RefuseClashingFiles(CommandLineFiles(commandLine), console.LogProc());
    reached = TBuildInput::Table;
    set.LoadTableFromFile(commandLine.Table, false);
    console.WriteLine("Table loaded!");
    common::UString lfText;
    bool haveText = false;
    if (commandLine.HasOptimizeData()) {
        reached = TBuildInput::OptimizeData;
        // The text file is read once, before the optimize data that it bounds; a text file that
        // does not exist bounds it as an empty one would (its counts cannot claim memory for
        // strings that no file holds), and the text loader names it below.
        std::u16string textUnits;
        std::size_t textBytes = 0;
        if (common::FileExists(commandLine.Text)) {
            textUnits = common::ReadFileUnits(commandLine.Text, textBytes);
            haveText = true;
        }
        const std::int64_t blocks =
            CountTextBlocks(common::UnitBytes(textUnits).substr(0, textBytes));
        // Another thread decodes the text where its units lie while this one reads the optimize
        // data, which may write to the log.
        std::future<void> decoded = Beside([&lfText, &textUnits, textBytes] {
            lfText = common::DecodeLfTextInPlace(std::move(textUnits), textBytes);
        });
        set.LoadOptimData(commandLine.OptimizeData, blocks);
        console.WriteLine("Optimize data loaded!");
        decoded.get();
    }
    reached = TBuildInput::Text;
    set.RefuseDamagedText = true;
    // The strings are only encoded: their texts stay where the decoded text file holds them.
    set.KeepBlocksInText = true;
    if (haveText) {
        set.LoadDecodedText(std::move(lfText), true);
    } else {
        set.LoadTextFromFile(commandLine.Text, commandLine.HasOptimizeData());
    }
    console.WriteLine("Text loaded!");
    // Characters that no entry encodes become the game's question mark, or are left out when
    // the table has none.
    textlayout::UseQuestionMarkDefault(set);
    reached = TBuildInput::Done;
}

namespace {

// One message file as the encoding thread leaves it for the thread that writes it.
struct TEncodedFile {
    // The file is the first Size bytes.
    common::TByteArray Bytes;
    std::size_t Size = 0;
    std::vector<int> Defaulted;
    // The strings holding characters the table cannot encode, with those characters.
    std::vector<std::pair<int, std::string>> Unencodable;
    // What the encoding logged, in order, and the error that stopped it.
    std::vector<std::pair<std::string, std::uint8_t>> Log;
    std::exception_ptr Error;
};

// Files encoded ahead of their writing, in a ring of slots: the encoding thread fills slot
// i % Slots once the writer has released file i - Slots, and stops at its first error. Each
// thread wakes the other only when that one may have to wait, and the writer wakes the encoder
// once per half ring, so that the two do not take turns file by file. Where the system gives no
// thread, each file is encoded when the writer takes it.
class TEncodeAhead {
public:
    using TEncode = std::function<void(int, TEncodedFile&)>;

    TEncodeAhead(int count, TEncode encode)
        : FCount(count)
        , FEncode(std::move(encode))
    {
    }
    ~TEncodeAhead() { Finish(); }
    TEncodeAhead(const TEncodeAhead&) = delete;
    TEncodeAhead& operator=(const TEncodeAhead&) = delete;

    void Start()
    {
        FRun = Beside([this] { Run(); });
        // Left to run when waited for, the ring would wait for a writer that waits for it.
        FInline = FRun.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
    }

    // Stops the encoding at its next file and waits for its thread.
    void Finish()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FStopped = true;
        }
        FChanged.notify_all();
        if (FRun.valid() && !FInline) {
            FRun.wait();
        }
    }

    // The file being encoded, for what the encoding logs.
    TEncodedFile& Current() { return *FCurrent; }

    // On the writing thread: file i, once it is encoded.
    TEncodedFile& Take(int i)
    {
        if (FInline) {
            Encode(i);
            return Slot(i);
        }
        std::unique_lock<std::mutex> lock(FMutex);
        if (FEncoded <= i) {
            FChanged.notify_all();
            FChanged.wait(lock, [&] { return FEncoded > i; });
        }
        return Slot(i);
    }

    // File i is written: its slot may take another.
    void Release(int i)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FReleased = i + 1;
            wake = FReleased % (Slots / 2) == 0;
        }
        if (wake) {
            FChanged.notify_all();
        }
    }

private:
    static constexpr int Slots = 16;

    TEncodedFile& Slot(int i) { return FSlots[static_cast<std::size_t>(i % Slots)]; }

    // Fills slot i; false when the encoding failed.
    bool Encode(int i)
    {
        TEncodedFile& file = Slot(i);
        file.Log.clear();
        file.Unencodable.clear();
        file.Error = nullptr;
        FCurrent = &file;
        try {
            FEncode(i, file);
        } catch (...) {
            file.Error = std::current_exception();
        }
        return file.Error == nullptr;
    }

    void Run()
    {
        for (int i = 0; i < FCount; ++i) {
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FChanged.wait(lock, [&] { return i - FReleased < Slots || FStopped; });
                if (FStopped) {
                    return;
                }
            }
            const bool encoded = Encode(i);
            {
                const std::lock_guard<std::mutex> lock(FMutex);
                FEncoded = i + 1;
            }
            FChanged.notify_all();
            if (!encoded) {
                return;
            }
        }
    }

    const int FCount;
    const TEncode FEncode;
    std::array<TEncodedFile, Slots> FSlots;
    TEncodedFile* FCurrent = nullptr;
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FEncoded = 0;
    int FReleased = 0;
    bool FStopped = false;
    bool FInline = false;
    std::future<void> FRun;
};

} // namespace

std::string ShownCharacters(std::u16string_view characters)
{
    std::string shown;
    std::size_t plain = 0;
    for (std::size_t i = 0; i <= characters.size(); ++i) {
        const char16_t c = i < characters.size() ? characters[i] : u'\0';
        if (i < characters.size() &&
            !(c < 0x20 || (c >= 0x7F && c < 0xA0) || c == u'\u2028' || c == u'\u2029')) {
            continue;
        }
        // The characters before it go as one piece, so that a surrogate pair stays whole.
        shown += common::Utf16ToNarrow(characters.substr(plain, i - plain));
        if (i < characters.size()) {
            shown += common::Format("U+%.4x", {static_cast<std::int64_t>(c)});
        }
        plain = i + 1;
    }
    return shown;
}

std::vector<std::string> RefuseNamesTheBuildCannotWrite(const TCommandLine& commandLine,
                                                        const textset::TGameTextSet& set,
                                                        const common::TLogProc& logProc)
{
    std::vector<std::string> names;
    for (int i = 0; i < set.ItemCount(); ++i) {
        if (!IsPlainFileName(set.Item(i).Name)) {
            throw common::ECreateError("Invalid message file name! (%s)", {set.Item(i).Name},
                                       logProc);
        }
        names.push_back(set.Item(i).Name);
    }
    RefuseClashingFiles(AllFiles(commandLine, set, names), logProc);
    return names;
}

void EncodeTextFile(
    const TCommandLine& commandLine, TConsole& console,
    const std::function<void(const std::string& name, std::string_view bytes)>& sink)
{
    textset::TGameTextSet set(console.LogProc());
    TBuildInput reached = TBuildInput::Table;
    ReadTextAsBuilt(commandLine, console, set, reached);

    const int count = set.ItemCount();
    const std::vector<std::string> names =
        RefuseNamesTheBuildCannotWrite(commandLine, set, console.LogProc());

    // The files are encoded on a second thread some files ahead of the sink. What the encoding
    // of a file logs waits with its bytes until the sink's thread reaches that file, so that the
    // console shows everything in the order of a run that did one file after the other.
    const codingtable::TEncodeCheck check(set);
    TEncodeAhead ahead(count, [&](int i, TEncodedFile& file) {
        file.Size = textset::BuildMessageFile(set, file.Bytes, i, &file.Defaulted);
        // The encoding itself tells which strings took the default bytes; only those are walked
        // again to name their characters.
        for (const int j : file.Defaulted) {
            const common::UString missing =
                check.Unencodable(common::UString(set.StringView(i, j)));
            if (!missing.empty()) {
                file.Unencodable.emplace_back(j, ShownCharacters(missing));
            }
        }
    });
    set.SetLogProc([&ahead](const std::string& msg, std::uint8_t level) {
        ahead.Current().Log.emplace_back(msg, level);
    });
    const TOnExit logBack([&set, &console] { set.SetLogProc(console.LogProc()); });
    // Declared last, so that the encoding has stopped before the set gets its log back.
    const TOnExit finish([&ahead] { ahead.Finish(); });
    ahead.Start();
    std::int64_t unencodable = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        console.WriteProgress(i, count, name);
        TEncodedFile& file = ahead.Take(i);
        for (const auto& [msg, level] : file.Log) {
            console.WriteLog(msg, level);
        }
        if (file.Error) {
            std::rethrow_exception(file.Error);
        }
        for (const auto& [j, missing] : file.Unencodable) {
            ++unencodable;
            console.WriteLog(common::Format("%s, string %d holds characters the table cannot "
                                            "encode: %s",
                                            {name, j, missing}),
                             common::WarningLevel);
        }
        sink(name, std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Size));
        ahead.Release(i);
    }
    if (unencodable > 0) {
        const bool one = unencodable == 1;
        console.WriteLog(common::Counted(unencodable, "string", "strings") +
                             (one ? " holds characters the table cannot encode; it is built"
                                  : " hold characters the table cannot encode; they are built") +
                             " with the table's question mark, or without those characters when "
                             "it has none",
                         common::WarningLevel);
    }
}

void RunBuild(const TCommandLine& commandLine, TConsole& console)
{
    {
        // Each file is written to its temporary file as soon as it is encoded, so that the
        // encoded bytes are never copied nor held all at once; every file is written in full
        // before the first one replaces its old file. A file that cannot be written stops the
        // writing but not the encoding, so that its error still comes after every warning of the
        // encoding, as when nothing was written before the last file was encoded.
        common::TFileReplacement replacement;
        std::exception_ptr writeError;
        EncodeTextFile(commandLine, console, [&](const std::string& name, std::string_view bytes) {
            if (writeError) {
                return;
            }
            try {
                replacement.Stage(commandLine.Dir + name, bytes);
            } catch (...) {
                writeError = std::current_exception();
            }
        });
        if (writeError) {
            std::rethrow_exception(writeError);
        }
        replacement.Commit();
        common::IgnoreGoneOutputFromNowOn();
    }
    console.WriteLine("Done!");
}

int ScrivoxMain(const std::vector<std::string>& params, std::ostream& out, std::ostream& err)
{
    TConsole console(out);
    try {
        int status = 0;
        const TCommandLine commandLine = ParseCommandLine(params);
        WriteBanner(console);
        switch (ChooseRun(commandLine)) {
        case TRunKind::Build:
            RunBuild(commandLine, console);
            break;
        case TRunKind::Extract:
            RunExtract(commandLine, console);
            break;
        case TRunKind::Check:
            status = RunCheck(commandLine, console) ? 0 : 1;
            break;
        case TRunKind::Usage:
            WriteUsage(console);
            break;
        }
        out.flush();
        return status;
    } catch (const std::exception& error) {
        out.flush();
        err << common::DescribeError(error) << ConsoleLineEnd;
    } catch (...) {
        out.flush();
        err << "Exception" << ConsoleLineEnd;
    }
    err.flush();
    return 1;
}

} // namespace scrivox
