// The output formats of deltrove-find fed with records of every kind of
// kept text: Windows-1252, DOS and UTF-8 bytes, and an error hit, each
// written as lines, coloured lines, jsonl and the result text file in UTF-8
// and in Windows-1252, byte for byte.
#include "cli/record_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "cli/output_sink.h"
#include "core/search/file_result.h"
#include "core/search/search_job.h"
#include "search/test_tree.h"

namespace {

using text::FileEncoding;

struct Case {
    const char* name;
    std::function<std::unique_ptr<search::FileResult>()> make;
    std::string lines;
    std::string coloured;  ///< the text after "LINE:COLUMN:", colours in place
    std::string jsonlHit;  ///< the one object of "hits"
    std::string fndUtf8;   ///< file line and hit line
    std::string fnd1252;
    std::string reported;  ///< the message of an unreadable file, as reported
};

std::unique_ptr<search::FileResult> Record(const std::string& name, FileEncoding encoding) {
    std::unique_ptr<search::FileResult> file(search::FileResult::NewFile("/d", name));
    file->encoding = encoding;
    return file;
}

// Windows-1252 bytes that also read as UTF-8 ("\xc3\xa9"), DOS u-umlaut
// (0x81), UTF-8 with a byte that is not UTF-8 (0xFF, y-diaeresis in
// Windows-1252) in a file whose name is UTF-8, and the German message of an
// unreadable file, which is Windows-1252 whatever the file's encoding.
const Case Cases[] = {
    {"windows_1252",
     [] {
         auto file = Record("w.txt", FileEncoding::Windows1252);
         file->addHit("x\xc3\xa9 \x80 hit", 6, 6, 9, 3);
         return file;
     },
     "/d/w.txt:3:7:x\xc3\x83\xc2\xa9 \xe2\x82\xac hit\n",
     "x\xc3\x83\xc2\xa9 \xe2\x82\xac \x1b[1;31mhit\x1b[0m",
     R"({"line":3,"column":7,"start":6,"end":9,"offset":6,"text":"x)"
     "\xc3\x83\xc2\xa9 \xe2\x82\xac hit\"}",
     "w.txt                         1     \r\n     3     7x\xc3\x83\xc2\xa9 \xe2\x82\xac hit\r\n",
     "w.txt                         1     \r\n     3     7x\xc3\xa9 \x80 hit\r\n", ""},
    {"dos",
     [] {
         auto file = Record("d.txt", FileEncoding::Dos);
         file->addHit("gr\x81n hit", 5, 5, 8, 1);
         return file;
     },
     "/d/d.txt:1:6:gr\xc3\xbcn hit\n", "gr\xc3\xbcn \x1b[1;31mhit\x1b[0m",
     R"({"line":1,"column":6,"start":5,"end":8,"offset":5,"text":"gr)"
     "\xc3\xbcn hit\"}",
     "d.txt                         1     \r\n     1     6gr\xc3\xbcn hit\r\n",
     "d.txt                         1     \r\n     1     6gr\x81n hit\r\n", ""},
    {"utf_8",
     [] {
         auto file = Record(
             "gr\xc3\xb6\xc3\x9f"
             "e.txt",
             FileEncoding::Utf8);
         // Columns count characters: "hit" is characters 8 to 11, bytes 10 to 13.
         file->addHit(
             "gr\xc3\xbc\xc3\x9f"
             "e \xff hit",
             10, 8, 11, 2);
         return file;
     },
     "/d/gr\xc3\xb6\xc3\x9f"
     "e.txt:2:9:gr\xc3\xbc\xc3\x9f"
     "e \xc3\xbf hit\n",
     "gr\xc3\xbc\xc3\x9f"
     "e \xc3\xbf \x1b[1;31mhit\x1b[0m",
     R"({"line":2,"column":9,"start":8,"end":11,"offset":10,"text":"gr)"
     "\xc3\xbc\xc3\x9f"
     "e \xc3\xbf hit\"}",
     // The name column is 30 characters wide, whatever their bytes.
     "gr\xc3\xb6\xc3\x9f"
     "e.txt                     1     \r\n     2     9gr\xc3\xbc\xc3\x9f"
     "e \xc3\xbf hit\r\n",
     "gr\xc3\xb6\xc3\x9f"
     "e.txt                   1     \r\n     2     9gr\xfc\xdf"
     "e \xff hit\r\n",
     ""},
    {"error_hit",
     [] {
         auto file = Record("e.txt", FileEncoding::Utf8);
         file->addHit("Fehler w\xe4hrend des Lesens !", -1, -1, -1, -1);
         return file;
     },
     "", "",
     R"({"line":-1,"column":0,"start":-1,"end":-1,"offset":-1,"text":"Fehler w)"
     "\xc3\xa4hrend des Lesens !\"}",
     "e.txt                         1     \r\n    -1     0Fehler w\xc3\xa4hrend des Lesens !\r\n",
     "e.txt                         1     \r\n    -1     0Fehler w\xe4hrend des Lesens !\r\n",
     "/d/e.txt: Fehler w\xe4hrend des Lesens !"},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// What `write` writes through a sink into a file.
std::string Written(const std::function<void(cli::OutputSink&)>& write) {
    testing_support::TestTree tree;
    const std::string path = tree.path("out");
    cli::OutputSink sink;
    EXPECT_TRUE(sink.openFile(path)) << sink.error();
    write(sink);
    EXPECT_TRUE(sink.commit()) << sink.error();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Lines(const search::FileResult& record, cli::TerminalStyle style,
                  std::string* reported) {
    return Written([&](cli::OutputSink& sink) {
        cli::LinesWriter writer(sink, style, false, false,
                                [reported](const std::string& path, const std::string& message) {
                                    *reported = path + ": " + message;
                                });
        writer.record(record);
    });
}

std::string Fnd(const search::FileResult& record, text::EncodingChoice choice) {
    search::JobRequest request;
    request.encoding = choice;
    const search::SearchJob job(request);
    results::OutputOptions options;
    options.withPath = options.showSize = options.showLastWrite = options.showCreation = false;
    options.withHead = false;
    return Written([&](cli::OutputSink& sink) {
        cli::FndWriter writer(sink, options);
        writer.begin(job);
        writer.record(record);
    });
}

class KeptTexts : public testing::TestWithParam<Case> {};

TEST_P(KeptTexts, EveryOutputShowsTheTextOfTheRecordsEncoding) {
    const Case& c = GetParam();
    const std::unique_ptr<search::FileResult> record = c.make();
    std::string reported;
    EXPECT_EQ(Lines(*record, {}, &reported), c.lines);
    EXPECT_EQ(reported, c.reported);

    cli::TerminalStyle colour;
    colour.colour = true;
    const std::string coloured = Lines(*record, colour, &reported);
    if (c.coloured.empty()) {
        EXPECT_EQ(coloured, "");
    } else {
        const std::string numbers = ":\x1b[32m" + std::to_string(record->hitLine(1)) +
                                    "\x1b[0m:\x1b[32m" +
                                    std::to_string(record->hitStartColumn(1) + 1) + "\x1b[0m:";
        EXPECT_EQ(coloured, "\x1b[35m" + record->path + "\x1b[0m" + numbers + c.coloured + "\n");
    }

    const std::string jsonl = Written([&](cli::OutputSink& sink) {
        cli::JsonlWriter writer(sink, false);
        writer.record(*record);
    });
    EXPECT_EQ(jsonl, "{\"type\":\"file\",\"path\":\"" + record->path + "\",\"name\":\"" +
                         std::string(record->name()) + "\",\"size\":0,\"hits\":[" + c.jsonlHit +
                         "]}\n");

    EXPECT_EQ(Fnd(*record, text::EncodingChoice::Automatic), c.fndUtf8);
    EXPECT_EQ(Fnd(*record, text::EncodingChoice::Utf8), c.fndUtf8);
    EXPECT_EQ(Fnd(*record, text::EncodingChoice::Windows1252), c.fnd1252);
    EXPECT_EQ(Fnd(*record, text::EncodingChoice::Dos), c.fnd1252);
}

INSTANTIATE_TEST_SUITE_P(Records, KeptTexts, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A search read as DOS shows single-byte records as DOS text, also those
// that do not say so themselves.
TEST(KeptTexts, TheDosChoiceOfTheSearchShowsSingleByteRecordsAsDos) {
    std::unique_ptr<search::FileResult> record = Record("a.txt", FileEncoding::Windows1252);
    record->addHit("gr\x81n hit", 5, 5, 8, 1);
    const std::string lines = Written([&](cli::OutputSink& sink) {
        cli::LinesWriter writer(sink, {}, true, false, {});
        writer.record(*record);
    });
    EXPECT_EQ(lines, "/d/a.txt:1:6:gr\xc3\xbcn hit\n");
    const std::string jsonl = Written([&](cli::OutputSink& sink) {
        cli::JsonlWriter writer(sink, true);
        writer.record(*record);
    });
    EXPECT_NE(jsonl.find("\"text\":\"gr\xc3\xbcn hit\""), std::string::npos) << jsonl;
}

}  // namespace
