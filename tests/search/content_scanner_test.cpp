// FileScanner: every hit with its offset, line, columns and kept text, in a
// block, across block ends and at the end of the file.
#include "core/search/content_scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "core/search/folder_walk.h"
#include "core/search/search_worker.h"
#include "core/search/wildcard.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "search/hit_support.h"
#include "search/scan_support.h"
#include "search/test_tree.h"

namespace {

using testing_support::Hit;
using testing_support::HitsOf;
using testing_support::TestTree;

using Scan = testing_support::ScannedFile;

// Writes the bytes to a file and scans it with a request whose file pattern is "*", so only the
// text and its two flags vary. Both strings hold raw bytes: the file's are taken as they are,
// while a typed non-ASCII letter is given in UTF-8, as "\xC3\xA4" for "ä". Tests that need their
// own cancel flag, hit batches or thread count cannot use it and set up the job themselves.
Scan ScanBytes(const std::string& bytes, const std::string& text, bool caseSensitive = true,
               bool oem = false) {
    search::JobRequest request;
    request.patternText = "*";
    request.searchText = text;
    request.caseSensitive = caseSensitive;
    request.oemText = oem;
    return testing_support::ScanFileBytes(bytes, request);
}

// Keeps the order in which the scan gave the hits, so comparing with a list in rising order checks
// the order as well as the offsets.
std::vector<std::int64_t> Offsets(const Scan& scan) {
    std::vector<std::int64_t> offsets;
    for (const Hit& h : scan.hits) offsets.push_back(h.offset);
    return offsets;
}

// The search goes on one byte after a hit's start, not after its end. In "aaaa" the text "aa"
// starts at 0, 1 and 2; at 3 only one byte is left.
TEST(ScanFile, OverlappingOccurrencesEachGiveAHit) {
    const Scan scan = ScanBytes("aaaa", "aa");
    EXPECT_EQ(Offsets(scan), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(scan.listed);
    // A Hit lists offset, line, start, end and kept text. The offset counts from the start of the
    // file and the line from 1, while start and end count from 0 within the kept text.
    EXPECT_EQ(scan.hits[2], (Hit{2, 1, 2, 4, "aaaa"}));
}

TEST(ScanFile, HitAtTheEndWithoutLineBreak) {
    const Scan scan = ScanBytes("abc\r\nend text", "text");
    ASSERT_EQ(scan.hits.size(), 1u);
    EXPECT_EQ(scan.hits[0], (Hit{9, 2, 4, 8, "end text"}));
    EXPECT_TRUE(scan.lineCountKnown);
    EXPECT_EQ(scan.lineCount, 1);
}

TEST(ScanFile, LongLineKeeps255BytesBeforeAnd256FromTheHit) {
    std::string line(600, 'x');
    // The text sits at 300 of its line, and "first\n" puts 6 bytes before that line, hence offset
    // 306. The kept text starts at 300 - 255 = 45 and runs for 255 + 256 = 511 bytes, so the hit's
    // start in it is 255, not 300.
    line.replace(300, 3, "HIT");
    const Scan scan = ScanBytes("first\n" + line + "\n", "HIT");
    ASSERT_EQ(scan.hits.size(), 1u);
    const Hit& hit = scan.hits[0];
    EXPECT_EQ(hit.offset, 306);
    EXPECT_EQ(hit.line, 2);
    EXPECT_EQ(hit.start, 255);
    EXPECT_EQ(hit.end, 258);
    EXPECT_EQ(hit.text, line.substr(45, 511));
}

TEST(ScanFile, LineEndsAreLineFeedsWithTheirCarriageReturnsDropped) {
    const Scan crlf = ScanBytes("one\r\ntwo\r\nkey three\r\n", "key");
    ASSERT_EQ(crlf.hits.size(), 1u);
    EXPECT_EQ(crlf.hits[0], (Hit{10, 3, 0, 3, "key three"}));
    EXPECT_EQ(crlf.lineCount, 3);

    const Scan lf = ScanBytes("key\nkey\n\nx key\n", "key");
    ASSERT_EQ(lf.hits.size(), 3u);
    EXPECT_EQ(lf.hits[1], (Hit{4, 2, 0, 3, "key"}));
    EXPECT_EQ(lf.hits[2], (Hit{11, 4, 2, 5, "x key"}));

    // A lone carriage return is an ordinary character.
    const Scan cr = ScanBytes("a\rkey\r\n", "key");
    ASSERT_EQ(cr.hits.size(), 1u);
    EXPECT_EQ(cr.hits[0], (Hit{2, 1, 2, 5, "a\rkey"}));
}

// The window compared at a position ends before the line feed, and before a carriage return
// directly in front of it. From the 'b' of "ab\r\n" it is just "b", too short for "b\r"; in
// "ab\rc" no line feed follows, so the carriage return stays and matches.
TEST(ScanFile, SearchTextEndingInCarriageReturnNeverSpansALineEnd) {
    EXPECT_TRUE(ScanBytes("ab\r\n", "b\r").hits.empty());
    EXPECT_EQ(ScanBytes("ab\rc", "b\r").hits.size(), 1u);
    EXPECT_TRUE(ScanBytes("ab\ncd", "b\nc").hits.empty());
}

TEST(ScanFile, TextAcrossTheBlockEndIsFound) {
    std::string bytes(40000, 'y');
    // Line feeds stand at 100, 200 and so on up to 39900, which is 399 in all. The searched text
    // fills 32760 to 32771, in the line that begins at 32701: start 59, and 99 bytes up to the
    // line feed at 32800.
    for (std::size_t i = 100; i < bytes.size(); i += 100) bytes[i] = '\n';
    bytes.replace(32760, 12, "ACROSS_BLOCK");
    const Scan scan = ScanBytes(bytes, "ACROSS_BLOCK");
    ASSERT_EQ(scan.hits.size(), 1u);
    const Hit& hit = scan.hits[0];
    EXPECT_EQ(hit.offset, 32760);
    EXPECT_EQ(hit.line, 328);  // 327 line feeds before offset 32760
    EXPECT_EQ(hit.start, 59);
    EXPECT_EQ(hit.text, bytes.substr(32701, 99));
    EXPECT_EQ(scan.lineCount, 399);
}

// Folding serves the comparison only. The kept text must come from the file's own bytes, so "MAIN"
// stays "MAIN" although the typed text is "Main".
TEST(ScanFile, CaseInsensitiveKeepsTheFileCase) {
    const Scan scan = ScanBytes("int MAIN;\nvoid main()\nMaIn\xC4Rger", "Main", false);
    ASSERT_EQ(scan.hits.size(), 3u);
    EXPECT_EQ(scan.hits[0].text, "int MAIN;");
    EXPECT_EQ(scan.hits[1].text, "void main()");
    EXPECT_EQ(scan.hits[2].text, "MaIn\xC4Rger");
    // Windows-1252 letters fold too: the typed "ärger" finds "ÄRGER".
    EXPECT_EQ(ScanBytes("x \xC4RGER", "\xC3\xA4rger", false).hits.size(), 1u);
    EXPECT_TRUE(ScanBytes("MAIN", "Main", true).hits.empty());
}

TEST(ScanFile, DosTextIsConvertedBeforeComparing) {
    // 0x84 is a-umlaut in code page 850; the kept text keeps the file's byte.
    const Scan scan = ScanBytes("K\x84se", "k\xC3\xA4se", false, true);
    ASSERT_EQ(scan.hits.size(), 1u);
    EXPECT_EQ(scan.hits[0].text, "K\x84se");
    // Without the DOS flag the byte 0x84 is not converted, so it differs from the 0xE4 that the
    // typed "ä" becomes.
    EXPECT_TRUE(ScanBytes("K\x84se", "k\xC3\xA4se", false, false).hits.empty());
}

// A wildcard hit's length is that of the text it matched, not that of the pattern: "err*42" has
// six characters but covers the eight of "error 42". The second line has an "err" with no "42"
// after it, so it gives no hit.
TEST(ScanFile, WildcardHitsAndTheirLengths) {
    const Scan scan = ScanBytes("error 42 in line\nerr 7\n", "err*42", true);
    ASSERT_EQ(scan.hits.size(), 1u);
    EXPECT_EQ(scan.hits[0], (Hit{0, 1, 0, 8, "error 42 in line"}));
    // '?' matches any one character but never a line end.
    EXPECT_EQ(Offsets(ScanBytes("cat cot c\nt", "c?t")), (std::vector<std::int64_t>{0, 4}));
    // Leading '*' take no part: the hit starts where the rest starts.
    const Scan star = ScanBytes("an error", "*rror");
    ASSERT_EQ(star.hits.size(), 1u);
    EXPECT_EQ(star.hits[0], (Hit{4, 1, 4, 8, "an error"}));
    // A leading '?' makes every position a candidate.
    EXPECT_EQ(Offsets(ScanBytes("an error", "?rror")), (std::vector<std::int64_t>{3}));
    // A star never reaches past the line end.
    EXPECT_TRUE(ScanBytes("ab\ncd", "a*d").hits.empty());
}

TEST(ScanFile, AStarReachesTheLastByteOfTheWindowAndNoFurther) {
    // The window from the 'a' holds 256 bytes: a 'b' at its last byte is
    // reached, one byte later it is not; in a block and across a block end.
    for (const std::size_t at : {std::size_t{1000}, search::BlockSize - 100}) {
        for (const char* text : {"a*b", "?*B"}) {
            std::string bytes(at, '\n');
            // Two lines are built: in the first the 'b' is byte 256 counted from the 'a', in the
            // second it is byte 257. Line feeds fill everything before them, so no hit can come
            // from there.
            bytes += "a" + std::string(254, 'x') + "b\n" + "a" + std::string(255, 'x') + "b\n";
            const Scan scan = ScanBytes(bytes, text, false);
            // "a*b" starts only at an 'a', and just the first line's 'b' is within reach: one hit.
            // "?*B" can start at each byte that has the 'b' after it and within 256 bytes. That is
            // 255 starts in the first line, and 255 in the second, where the 'a' itself is one
            // byte too far away: 510.
            ASSERT_EQ(scan.hits.size(), text[0] == 'a' ? 1u : 510u) << text << " at " << at;
            EXPECT_EQ(scan.hits[0].offset, static_cast<std::int64_t>(at)) << text;
            EXPECT_EQ(scan.hits[0].end, 256) << text;
        }
    }
}

// Stars alone ask for nothing in the content, so they count as no text. The file is listed with no
// hits, and its line count stays unknown because counting would need a read.
TEST(ScanFile, EmptyTextListsTheFileWithoutReadingIt) {
    for (const char* text : {"", "*", "***"}) {
        const Scan scan = ScanBytes("whatever", text);
        EXPECT_TRUE(scan.listed) << text;
        EXPECT_TRUE(scan.hits.empty()) << text;
        EXPECT_FALSE(scan.lineCountKnown) << text;
    }
}

TEST(ScanFile, FileWithoutHitsIsNotListed) {
    const Scan scan = ScanBytes("nothing here\n", "absent");
    EXPECT_FALSE(scan.listed);
    EXPECT_TRUE(ScanBytes("", "x").hits.empty());
}

// A listed file's records carry the file's size and times, whether its first
// block came back short or full, it goes on beyond that block, or it is read
// in ranges on several threads; also every part of one whose hits go in parts.
TEST(ScanFile, ListedFileCarriesItsSizeAndTimes) {
    constexpr std::time_t LastWrite = 981173106;  // 3 February 2001, far from now
    const std::size_t sizes[] = {0,
                                 1,
                                 search::BlockSize - 1,
                                 search::BlockSize,
                                 search::BlockSize + 1,
                                 (9 << 20) + 5};  // beyond ParallelLimits::splitBytes
    for (const std::size_t size : sizes) {
        TestTree tree;
        // The 'z' is the last byte and occurs nowhere else, so a search for it has to get through
        // the whole file and gives exactly one hit, at size - 1.
        tree.file("f", size == 0 ? std::string() : std::string(size - 1, 'a') + "z");
        const std::string path = tree.path("f");
        const timespec times[2] = {{LastWrite, 0}, {LastWrite, 0}};
        // The times are set after the file is written, since writing would change them again. This
        // call cannot set the creation time, so the expected one is read back from the file system
        // below.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        platform::FileData expected;
        ASSERT_TRUE(platform::FileDataOfPath(path, expected));
        // Listing only, and searching the last byte: whole, in parts, on four threads.
        struct Run {
            const char* text;
            std::size_t batchLimit;
            int threads;
        } runs[] = {{"", 0, 1}, {"z", 0, 1}, {"z", 1, 1}, {"z", 0, 4}};
        for (const Run& run : runs) {
            // An empty file has no 'z' and would not be listed, which leaves no records to check;
            // only the listing run applies to it.
            if (size == 0 && run.text[0] != 0) continue;
            search::JobRequest request;
            request.patternText = "*";
            request.searchText = run.text;
            request.folderText = tree.root();
            request.caseSensitive = true;
            search::SearchJob job(request);
            ASSERT_TRUE(search::PrepareJob(job)) << job.errorText;
            testing_support::QueueTarget target(run.batchLimit);
            search::SearchWorker worker(job, target);
            // The thread count has to be set before start(), and the messages are taken only after
            // the join, when the worker can add no more.
            worker.params().threads = run.threads;
            worker.start(2);
            worker.thread().join();
            const std::vector<search::Message> messages = target.take();
            const auto records = testing_support::FileRecords(messages);
            const std::string where = "size " + std::to_string(size) + ", text '" + run.text +
                                      "', parts of " + std::to_string(run.batchLimit) + ", " +
                                      std::to_string(run.threads) + " threads";
            ASSERT_FALSE(records.empty()) << where;
            for (const search::FileResult* record : records) {
                EXPECT_TRUE(record->hasTimes) << where;
                EXPECT_EQ(record->size, static_cast<std::int64_t>(size)) << where;
                EXPECT_EQ(record->lastWriteTime, LastWrite) << where;
                EXPECT_EQ(record->creationTime, expected.creation) << where;
            }
            if (run.text[0] != 0) {
                // The hit is in the first part when the hits go in parts.
                const search::SearchHit* hit = records.front()->hits.last();
                ASSERT_NE(hit, nullptr) << where;
                EXPECT_EQ(hit->offset, static_cast<std::int64_t>(size) - 1) << where;
            }
        }
    }
}

// The rules written plainly over the whole file in memory, to compare the
// block scanner with on random files.
std::vector<Hit> Reference(const std::string& raw, const search::SearchJob& job) {
    std::vector<Hit> hits;
    // The order matters: a DOS byte is first converted to its Windows-1252 letter and only then
    // lowered, because lowering works on Windows-1252 codes. The job's text is compared with these
    // bytes as it stands, so it must already be in the same form.
    auto fold = [&](unsigned char c) {
        if (job.oemText) c = platform::OemToAnsi(c);
        if (!job.caseSensitive) c = platform::LowerAnsi(c);
        return static_cast<char>(c);
    };
    const std::string& text = job.searchText;
    // Leading stars are dropped, as a hit starts where the rest of the pattern starts. For a text
    // of stars alone find_first_not_of gives npos; std::min turns that into the text's size, so
    // substr yields an empty pattern instead of throwing.
    const std::string pattern = text.substr(std::min(text.size(), text.find_first_not_of('*')));
    // Entry i holds the number of line feeds in the bytes before i, so a hit's line is found with
    // one look-up. The extra entry covers the end of the file.
    std::vector<std::int64_t> lineFeedsBefore(raw.size() + 1, 0);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        lineFeedsBefore[i + 1] = lineFeedsBefore[i] + (raw[i] == '\n');
    }
    const char first = job.hasWildcards ? pattern[0] : text[0];
    for (std::size_t o = 0; o < raw.size(); ++o) {
        if (first != '?' && fold(static_cast<unsigned char>(raw[o])) != first) continue;
        // The window is what a hit may use from its start on: at most 256 bytes, cut at the first
        // zero byte and then at the first line feed. Setting wl inside the first loop also ends
        // that loop, so the first zero byte counts.
        std::size_t wl = std::min<std::size_t>(256, raw.size() - o);
        for (std::size_t j = 0; j < wl; ++j) {
            if (raw[o + j] == '\0') wl = j;
        }
        for (std::size_t j = 0; j < wl; ++j) {
            if (raw[o + j] != '\n') continue;
            // A carriage return goes with the line feed only if it lies inside the window, which j
            // > 0 makes sure of. From the 'b' of "b\r\n" the line feed is at j = 2 and wl becomes
            // 1.
            wl = j > 0 && raw[o + j - 1] == '\r' ? j - 1 : j;
            break;
        }
        std::string window;
        for (std::size_t j = 0; j < wl; ++j) window += fold(static_cast<unsigned char>(raw[o + j]));
        std::size_t length = 0;
        if (job.hasWildcards) {
            if (!search::MatchWildcard(window, pattern, &length)) continue;
        } else {
            // A text of one byte is decided by the byte at o alone, as the window may be empty
            // there, for example at a carriage return before a line feed. Longer texts must fit
            // wholly into the window.
            if (fold(static_cast<unsigned char>(raw[o])) != text[0]) continue;
            if (text.size() > 1 && window.compare(0, text.size(), text) != 0) continue;
            if (text.size() > 1 && window.size() < text.size()) continue;
            length = text.size();
        }
        // Going back stops after 255 bytes or just behind a line feed, whichever comes first. Zero
        // bytes do not stop it, unlike in the window after the hit.
        const std::size_t back = std::min<std::size_t>(o, 255);
        std::size_t lineStart = o - back;
        for (std::size_t i = o; i > o - back; --i) {
            if (raw[i - 1] == '\n') {
                lineStart = i;
                break;
            }
        }
        const auto line = lineFeedsBefore[o] + 1;
        // Start and end are relative to the kept text's first byte. The text itself is cut from
        // raw, not from the folded window, so it shows the file's own case and DOS bytes.
        hits.push_back({static_cast<std::int64_t>(o), line, static_cast<int>(o - lineStart),
                        static_cast<int>(o - lineStart + length),
                        raw.substr(lineStart, o + wl - lineStart)});
    }
    return hits;
}

TEST(ScanFile, AgreesWithThePlainRulesOnRandomFiles) {
    struct Case {
        const char* text;
        bool caseSensitive;
        bool oem;
    } cases[] = {{"ab", true, false},
                 {"a", true, false},
                 {"bA", false, false},
                 {"\xC3\xA4"
                  "b",
                  false, false},
                 {"a\r", true, false},
                 {"aba", true, true},
                 {"a*b", true, false},
                 {"?b", false, false},
                 {"*b?a", true, false},
                 {"a?*b", false, true},
                 {"ba ", true, false},
                 {"?*B", false, false},
                 {"b*a*\xC3\xA4", false, true},
                 {"A*a*b*b", true, false}};
    // Few distinct bytes, so that hits are frequent; long runs without line
    // ends and zero bytes put hits at every distance from a block end.
    const unsigned char alphabet[] = {'a', 'b', 'A', 'B', ' ', '\r', '\n', 0, 0xC4, 0xE4, 0x84};
    // Fixed seeds give the same files in each run, so a failure can be repeated from the seed in
    // its message.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        std::string raw;
        while (raw.size() < 3 * search::BlockSize + 777) {
            const bool longRun = random() % 50 == 0;
            // A long run has 400 to 799 bytes and gets neither line feeds nor zero bytes, so it
            // exceeds both the 255 bytes kept before a hit and the 256 of the window.
            const std::size_t run = longRun ? 400 + random() % 400 : 1 + random() % 30;
            for (std::size_t i = 0; i < run; ++i) {
                unsigned char c = alphabet[random() % (sizeof alphabet)];
                if (longRun && (c == '\n' || c == 0)) c = 'a';
                raw += static_cast<char>(c);
            }
        }
        for (const Case& c : cases) {
            search::JobRequest request;
            request.searchText = c.text;
            request.caseSensitive = c.caseSensitive;
            request.oemText = c.oem;
            const search::SearchJob job(request);
            const std::vector<Hit> expected = Reference(raw, job);
            const Scan scan = ScanBytes(raw, c.text, c.caseSensitive, c.oem);
            // The counts are asserted first, because the loop below uses the same index in both
            // lists.
            ASSERT_EQ(scan.hits.size(), expected.size()) << "text " << c.text << " seed " << seed;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(scan.hits[i], expected[i]) << "text " << c.text << " hit " << i;
                // The column counts from the line's start, however far back it is.
                const auto offset = static_cast<std::size_t>(expected[i].offset);
                // Offset 0 needs its own case: offset - 1 would wrap round to npos, and rfind
                // would then search the whole file and could find a line feed behind the hit.
                const std::size_t lf =
                    offset == 0 ? std::string::npos : raw.rfind('\n', offset - 1);
                const std::size_t lineStart = lf == std::string::npos ? 0 : lf + 1;
                ASSERT_EQ(scan.columns[i], static_cast<std::int64_t>(offset - lineStart))
                    << "text " << c.text << " hit " << i;
            }
            EXPECT_EQ(scan.lineCount, std::count(raw.begin(), raw.end(), '\n'));
        }
    }
}

// A cancellation that arrives while a block of slow wildcard comparisons is
// being examined stops the scan within a few hundred candidates, not at the
// block's end: the hits found so far stay, the line count stays unknown.
TEST(ScanFile, CancellationInsideABlockStopsWithinAFewCandidates) {
    std::string bytes;
    while (bytes.size() < 2 * search::BlockSize) bytes += std::string(200, 'a') + "\n";
    TestTree tree;
    tree.file("f", bytes);
    // Anchored on 'a', and with every position a candidate.
    for (const char* text : {"a*a", "?*a"}) {
        search::JobRequest request;
        request.searchText = text;
        request.caseSensitive = true;
        search::SearchJob job(request);
        search::CompiledSearch compiled(job);
        search::FileScanner scanner(compiled);
        std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f"));
        search::ScanContext context;
        // The scanner opens the file by name relative to this descriptor, so it has to stay open
        // until scan() returns; the test closes it.
        context.folderFd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
        context.name = "f";
        // Every hit is taken away at once, and the first one cancels the search.
        std::atomic<int> cancel{0};
        std::vector<std::int64_t> offsets;
        context.hitBatchLimit = 1;
        // With a batch limit of 1 the callback runs for each hit. takeHitsIntoCopy() moves the
        // hits to a new record that the callback owns, and the flag it sets is the one scan() was
        // given.
        context.flushHits = [&](search::FileResult& record) {
            std::unique_ptr<search::FileResult> part(record.takeHitsIntoCopy());
            for (const search::SearchHit* h : part->hits) offsets.push_back(h->offset);
            cancel = 1;
        };
        EXPECT_TRUE(scanner.scan(*file, cancel, context) || !offsets.empty()) << text;
        close(context.folderFd);
        // Hits found after the last flush are still in the file's own record and have to be
        // counted too.
        for (const search::SearchHit* h : file->hits) offsets.push_back(h->offset);
        ASSERT_FALSE(offsets.empty()) << text;
        EXPECT_EQ(offsets.front(), 0) << text;
        // Nearly every position in these lines is a hit, so the number of hits and the last offset
        // show how many candidates were examined after the cancellation.
        EXPECT_LE(offsets.size(), search::CandidatesBetweenCancelChecks) << text;
        EXPECT_LT(offsets.back(),
                  static_cast<std::int64_t>(2 * search::CandidatesBetweenCancelChecks))
            << text;
        EXPECT_FALSE(file->lineCountKnown) << text;
    }
}

TEST(ScanFile, ZeroBytesEndTheWindowButStayInTheKeptTextBeforeTheHit) {
    // The length is given because a plain literal would end at its first zero byte. The zero at 1
    // is kept in the text before the hit; the one at 7 ends it, leaving seven bytes.
    const std::string bytes("x\0yKEYz\0tail", 12);
    const Scan scan = ScanBytes(bytes, "KEY");
    ASSERT_EQ(scan.hits.size(), 1u);
    EXPECT_EQ(scan.hits[0], (Hit{3, 1, 3, 6, std::string("x\0yKEYz", 7)}));
}

TEST(ScanFile, HugeHitListsArriveInParts) {
    TestTree tree;
    tree.file("f", std::string(10000, 'a'));
    search::JobRequest request;
    request.searchText = "a";
    request.caseSensitive = true;
    search::SearchJob job(request);
    search::CompiledSearch compiled(job);
    search::FileScanner scanner(compiled);
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile(tree.root(), "f"));
    search::ScanContext context;
    context.folderFd = open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
    context.name = "f";
    context.hitBatchLimit = 4096;
    std::vector<std::int64_t> partSizes;
    // Each of the 10000 bytes is a hit, so the offsets must run 0, 1, 2 without a gap. One counter
    // runs through the flushed parts and on into the rest, so a hit that is lost, doubled or out
    // of order clears inOrder for good.
    std::int64_t nextOffset = 0;
    bool inOrder = true;
    context.flushHits = [&](search::FileResult& record) {
        std::unique_ptr<search::FileResult> part(record.takeHitsIntoCopy());
        for (const search::SearchHit* h : part->hits)
            inOrder = inOrder && h->offset == nextOffset++;
        partSizes.push_back(part->hits.count());
    };
    std::atomic<int> cancel{0};
    scanner.scan(*file, cancel, context);
    close(context.folderFd);
    for (const search::SearchHit* h : file->hits) inOrder = inOrder && h->offset == nextOffset++;
    // A part goes out whenever 4096 hits have gathered, which happens twice. The other 1808 are
    // not flushed at the end: they stay in the record, and the caller has to take them from there.
    EXPECT_EQ(partSizes, (std::vector<std::int64_t>{4096, 4096}));
    EXPECT_EQ(file->hits.count(), 10000 - 8192);
    EXPECT_TRUE(inOrder);
}

}  // namespace
