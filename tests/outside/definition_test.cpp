/*
 * Checks the text form of a player definition in both directions, and files that hold one
 * definition per line. Parsing fills a definition and returns a status, and on failure it also
 * hands back the word at fault. Formatting turns a definition into one fixed text that must parse
 * again. The file tests then add line numbers, comments and lookup by name on top of the same
 * statuses.
 */
#include "outside/definition.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support.h"

namespace tarn {

TEST(Definition, ReadsEverySetting) {
    EngineDefinition d;
    std::string word;
    // Spaces and tabs both separate words. Quotes may enclose just the value or the whole word, as
    // with option.book, and a backslash inside them keeps a quote or a backslash literal.
    ASSERT_EQ(parseDefinition("  name=My-Bot.2 cmd=python3\targ=bot.py arg=\"two words\" "
                              "arg= arg=\"say \\\"hi\\\" \\\\ \" dir=/tmp option.depth=3 "
                              "\"option.book=a b\" tc=60+0.5 st=2 hang=30",
                              d, word),
              DefinitionStatus::Ok)
        << word;
    EXPECT_EQ(d.name, "My-Bot.2");
    EXPECT_EQ(d.program, "python3");
    // An empty arg= still counts as an argument and keeps its place, because position matters to
    // the program started.
    EXPECT_EQ(d.args, (std::vector<std::string>{"bot.py", "two words", "", "say \"hi\" \\ "}));
    EXPECT_EQ(d.dir, "/tmp");
    ASSERT_EQ(d.options.size(), 2u);
    EXPECT_EQ(d.options[1].name, "book");
    EXPECT_EQ(d.options[1].value, "a b");
    // A clock and a time per move can be set together: tc=60+0.5 gives the base and the increment,
    // while st=2 fills perMove.
    EXPECT_TRUE(d.time.clock);
    EXPECT_EQ(d.time.base, 60);
    EXPECT_EQ(d.time.increment, 0.5);
    EXPECT_EQ(d.time.perMove, 2);
    EXPECT_EQ(d.time.hang, 30);
    EXPECT_TRUE(d.time.controlled());
}

// The canonical text reads back to the same definition, and the same definition written in
// other words gives the same text.
TEST(Definition, WritesOneCanonicalText) {
    struct Case {
        std::string given, canonical;
    };
    // Settings come out in a fixed order whatever order they were given in, but arguments keep
    // theirs. Quotes appear where a value is empty or holds a space, quote or backslash. Trailing
    // zeros and a zero increment go, so 1.50+0.010 becomes 1.5+0.01, and hang=10 is dropped while
    // hang=5 stays.
    const std::vector<Case> cases = {
        {"cmd=./p name=p", "name=p cmd=./p"},
        {"name=p cmd=p tc=60 hang=10 st=0.25", "name=p cmd=p tc=60 st=0.25"},
        {"name=p cmd=p tc=1.50+0.010 hang=5", "name=p cmd=p tc=1.5+0.01 hang=5"},
        {"name=p cmd=p tc=2+0", "name=p cmd=p tc=2"},
        {"name=p arg=\"a b\" cmd=\"my prog\" arg= dir=\"x\\\\y\" option.k=\"v \\\"w\\\"\"",
         "name=p cmd=\"my prog\" arg=\"a b\" arg=\"\" dir=\"x\\\\y\" option.k=\"v \\\"w\\\"\""},
    };
    for (const Case& c : cases) {
        EngineDefinition d, again;
        std::string word;
        ASSERT_EQ(parseDefinition(c.given, d, word), DefinitionStatus::Ok) << c.given;
        EXPECT_EQ(formatDefinition(d), c.canonical);
        ASSERT_EQ(parseDefinition(formatDefinition(d), again, word), DefinitionStatus::Ok);
        EXPECT_EQ(formatDefinition(again), c.canonical);
        // Compared field by field as well, so that a quoting mistake in the text cannot hide
        // behind two equal texts.
        EXPECT_EQ(again.args, d.args);
        EXPECT_EQ(again.program, d.program);
    }
}

TEST(Definition, RefusesWhatDoesNotFit) {
    struct Case {
        std::string text;
        DefinitionStatus status;
        std::string word;
    };
    // The word handed back has its quotes removed. Unfinished quoting gives the whole text
    // instead, as it cannot be split, and a missing name or program gives an empty word, as no
    // word is at fault.
    const std::vector<Case> cases = {
        {"name=p cmd=\"p", DefinitionStatus::BadQuoting, "name=p cmd=\"p"},
        {"name=p cmd=p fast", DefinitionStatus::NotSetting, "fast"},
        {"name=p cmd=p =x", DefinitionStatus::NotSetting, "=x"},
        {"name=p cmd=p size=3", DefinitionStatus::UnknownKey, "size=3"},
        {"name=p cmd=p name=q", DefinitionStatus::Repeated, "name=q"},
        {"name=p cmd=p tc=1 tc=2", DefinitionStatus::Repeated, "tc=2"},
        {"name=2p cmd=p", DefinitionStatus::BadName, "name=2p"},
        {"name=a/b cmd=p", DefinitionStatus::BadName, "name=a/b"},
        {"name= cmd=p", DefinitionStatus::BadName, "name="},
        {"name=" + std::string(33, 'a') + " cmd=p", DefinitionStatus::BadName,
         "name=" + std::string(33, 'a')},
        {"name=p cmd=p \"arg=a\tb\"", DefinitionStatus::BadText, "arg=a\tb"},
        {"name=p cmd=p \"option.a b=1\"", DefinitionStatus::BadText, "option.a b=1"},
        {"name=p cmd=p option.=1", DefinitionStatus::BadText, "option.=1"},
        {"name=p cmd=p tc=0", DefinitionStatus::BadTime, "tc=0"},
        {"name=p cmd=p tc=1+", DefinitionStatus::BadTime, "tc=1+"},
        {"name=p cmd=p tc=1+x", DefinitionStatus::BadTime, "tc=1+x"},
        {"name=p cmd=p st=-1", DefinitionStatus::BadTime, "st=-1"},
        {"name=p cmd=p st=1e3", DefinitionStatus::BadTime, "st=1e3"},
        {"name=p cmd=p hang=86401", DefinitionStatus::BadTime, "hang=86401"},
        {"name=p cmd=p hang=1.2.3", DefinitionStatus::BadTime, "hang=1.2.3"},
        {"cmd=p", DefinitionStatus::NoName, ""},
        {"name=p arg=x", DefinitionStatus::NoProgram, ""},
    };
    for (const Case& c : cases) {
        EngineDefinition d;
        std::string word;
        EXPECT_EQ(parseDefinition(c.text, d, word), c.status) << c.text;
        EXPECT_EQ(word, c.word) << c.text;
    }
}

TEST(Definition, ReadsAnEnginesFileAndFindsByName) {
    TempDir dir;
    // Comments, blank lines, a carriage return before the newline and a last line without a
    // newline must all leave just the two definitions.
    writeFile(dir.file("engines"),
              "# my players\n\nname=One cmd=one\r\n   # indented comment\nname=two cmd=two arg=x");
    EnginesFile file;
    ASSERT_EQ(readEnginesFile(dir.file("engines"), file), 0);
    ASSERT_EQ(file.definitions.size(), 2u);
    // Lookup ignores case and returns a pointer into the vector itself, so it lasts only as long
    // as that element stays in place.
    EXPECT_EQ(findDefinition(file.definitions, "ONE"), &file.definitions[0]);
    EXPECT_EQ(findDefinition(file.definitions, "two")->args, std::vector<std::string>{"x"});
    EXPECT_EQ(findDefinition(file.definitions, "three"), nullptr);

    writeFile(dir.file("bad"), "name=one cmd=one\n\nname=two cmd=two speed=3\n");
    EXPECT_EQ(readEnginesFile(dir.file("bad"), file), EINVAL);
    // The blank second line is counted, so the number matches what an editor shows.
    EXPECT_EQ(file.badLine, 3);
    EXPECT_EQ(file.status, DefinitionStatus::UnknownKey);
    EXPECT_EQ(file.word, "speed=3");
    EXPECT_EQ(readEnginesFile(dir.file("missing"), file), ENOENT);
}

}  // namespace tarn
