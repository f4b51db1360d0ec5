/*
 * Reads and writes engine definitions, one line of KEY=VALUE words each. A line is split into
 * words with the quotes taken off, then each word is checked and stored in turn, and the first bad
 * one stops the parse and is handed back with its status. Reading a file applies this to each line
 * that is neither blank nor a comment and adds the line number of a failure. The writing side
 * quotes values by the same rules that the splitter undoes.
 */
#include "outside/definition.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "game/strategy.h"

namespace tarn {

// Splits text into words at blanks; inside double quotes blanks are kept and \" and \\ stand
// for a quote and a backslash. False when a quote is left open (word then holds the text).
static bool splitWords(const std::string& text, std::vector<std::string>& words,
                       std::string& word) {
    std::string current;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (quoted) {
            // A backslash before anything else stays as it is, and outside quotes it is an
            // ordinary character.
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                current += text[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            // Set before the quote is looked at, so "" alone still makes a word, an empty one. A
            // quote may also open inside a word: cmd="a b" becomes the single word cmd=a b.
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                current += c;
        }
    }
    if (quoted) {
        word = text;
        return false;
    }
    if (inWord) words.push_back(current);
    return true;
}

static bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

static bool goodName(const std::string& name) {
    // takeSetting runs goodText first, so no NUL gets here; strchr would accept one, as it finds
    // the terminator of its own list.
    if (name.empty() || name.size() > (size_t)MaxPlayerName || !isLetter(name[0])) return false;
    for (char c : name)
        if (!isLetter(c) && !(c >= '0' && c <= '9') && std::strchr("_-.+", c) == nullptr)
            return false;
    return true;
}

// No control character: the text goes into a plan's line and the protocol's.
static bool goodText(const std::string& text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass instead of comparing as
    // negative.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A number of seconds: digits with at most one decimal point, within [least, most].
static bool readSeconds(const std::string& text, double least, double& seconds) {
    // Leaves only digits and a point for the conversion, so signs, exponents, hexadecimal and
    // words such as "inf" are refused. Finding the first and last point at different places means
    // there are two.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
        text.find('.') != text.rfind('.') || text == ".")
        return false;
    return readWholeReal(text, seconds) && seconds >= least && seconds <= MostTimeSetting;
}

// tc=BASE or tc=BASE+INC.
static bool readClock(const std::string& text, TimeControl& time) {
    size_t plus = text.find('+');
    time.clock = true;
    time.increment = 0;
    if (plus == std::string::npos) return readSeconds(text, LeastTimeSetting, time.base);
    // "300+2" gives base 300 and increment 2. The increment may be 0 but the base may not, and a
    // plus with nothing on either side of it fails as an empty number.
    return readSeconds(text.substr(0, plus), LeastTimeSetting, time.base) &&
           readSeconds(text.substr(plus + 1), 0, time.increment);
}

// Takes one KEY=VALUE word into the definition; seen marks the keys given once.
static DefinitionStatus takeSetting(const std::string& word, EngineDefinition& d,
                                    std::vector<std::string>& seen) {
    // Splits at the first equals sign, so a value may hold more of them: arg=--depth=5 gives the
    // value --depth=5.
    size_t equals = word.find('=');
    if (equals == std::string::npos || equals == 0) return DefinitionStatus::NotSetting;
    std::string key = word.substr(0, equals), value = word.substr(equals + 1);
    if (!goodText(value)) return DefinitionStatus::BadText;
    // Options and arguments return before the check for repeats, so both may be given many times
    // and keep their order.
    if (key.compare(0, 7, "option.") == 0) {
        std::string name = key.substr(7);
        if (name.empty() || name.find_first_of(" \t") != std::string::npos || !goodText(name))
            return DefinitionStatus::BadText;
        d.options.push_back({name, value});
        return DefinitionStatus::Ok;
    }
    if (key == "arg") {
        d.args.push_back(value);
        return DefinitionStatus::Ok;
    }
    static const char* const once[] = {"name", "cmd", "dir", "tc", "st", "hang"};
    bool known = false;
    for (const char* k : once) known = known || key == k;
    if (!known) return DefinitionStatus::UnknownKey;
    for (const std::string& s : seen)
        if (s == key) return DefinitionStatus::Repeated;
    seen.push_back(key);
    if (key == "name") {
        d.name = value;
        return goodName(value) ? DefinitionStatus::Ok : DefinitionStatus::BadName;
    }
    if (key == "cmd") d.program = value;
    if (key == "dir") d.dir = value;
    bool timeOk = true;
    if (key == "tc") timeOk = readClock(value, d.time);
    if (key == "st") timeOk = readSeconds(value, LeastTimeSetting, d.time.perMove);
    if (key == "hang") timeOk = readSeconds(value, LeastTimeSetting, d.time.hang);
    return timeOk ? DefinitionStatus::Ok : DefinitionStatus::BadTime;
}

DefinitionStatus parseDefinition(const std::string& text, EngineDefinition& definition,
                                 std::string& word) {
    // Clears what the caller passed in. After a failure the definition holds the settings taken
    // before the bad word, so it is complete only with Ok.
    definition = EngineDefinition();
    std::vector<std::string> words, seen;
    word.clear();
    if (!splitWords(text, words, word)) return DefinitionStatus::BadQuoting;
    for (const std::string& w : words) {
        DefinitionStatus status = takeSetting(w, definition, seen);
        if (status != DefinitionStatus::Ok) {
            word = w;
            return status;
        }
    }
    // An empty name= has already failed as BadName, so this means the key was absent. An empty
    // cmd= passes takeSetting and is caught just below.
    if (definition.name.empty()) return DefinitionStatus::NoName;
    if (definition.program.empty()) return DefinitionStatus::NoProgram;
    return DefinitionStatus::Ok;
}

// The limits are written out in these texts and do not follow MaxPlayerName, LeastTimeSetting or
// MostTimeSetting when those change.
const char* definitionProblem(DefinitionStatus status) {
    switch (status) {
        case DefinitionStatus::Ok:
            return "no problem";
        case DefinitionStatus::BadQuoting:
            return "a quote is not closed";
        case DefinitionStatus::NotSetting:
            return "not a KEY=VALUE setting";
        case DefinitionStatus::UnknownKey:
            return "unknown setting";
        case DefinitionStatus::Repeated:
            return "setting given twice";
        case DefinitionStatus::BadName:
            return "a name is 1 to 32 letters, digits, _ - . or +, beginning with a letter";
        case DefinitionStatus::BadText:
            return "a control character, or a blank in a name";
        case DefinitionStatus::BadTime:
            return "not a number of seconds from 0.001 to 86400";
        case DefinitionStatus::NoName:
            return "no name= setting";
        case DefinitionStatus::NoProgram:
            return "no cmd= setting";
    }
    return "no problem";
}

// The shortest decimal text of a number of seconds that reads back to it (no exponent).
static std::string seconds(double value) {
    // Adds decimals until the text reads back exactly: 2.5 is tried as "2", then "2.5". Fixed
    // notation matters because readSeconds refuses an exponent.
    for (int decimals = 0; decimals < 20; decimals++) {
        std::string text = format("%.*f", decimals, value);
        if (std::strtod(text.c_str(), nullptr) == value) return text;
    }
    return format("%.20f", value);
}

// KEY=VALUE, the value quoted when it is empty or holds a blank, a quote or a backslash.
static std::string setting(const std::string& key, const std::string& value) {
    if (!value.empty() && value.find_first_of(" \t\"\\") == std::string::npos)
        return " " + key + "=" + value;
    std::string text = " " + key + "=\"";
    for (char c : value) {
        // The value say "hi" is written as "say \"hi\"", which splitWords turns back.
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}

std::string formatDefinition(const EngineDefinition& d) {
    std::string text = setting("name", d.name) + setting("cmd", d.program);
    for (const std::string& arg : d.args) text += setting("arg", arg);
    if (!d.dir.empty()) text += setting("dir", d.dir);
    for (const EngineOption& option : d.options)
        text += setting("option." + option.name, option.value);
    const TimeControl& t = d.time;
    // A zero increment is left out, so tc=300+0 is written as tc=300.
    if (t.clock)
        text += " tc=" + seconds(t.base) + (t.increment > 0 ? "+" + seconds(t.increment) : "");
    if (t.perMove > 0) text += " st=" + seconds(t.perMove);
    // Written only when it differs from the default, which a parsed line without hang= is expected
    // to have.
    if (t.hang != DefaultHangLimit) text += " hang=" + seconds(t.hang);
    // Drops the blank that each setting begins with.
    return text.substr(1);
}

// Returns 0 or an errno value. For a bad line that is EINVAL, with its status, word and number in
// file; the definitions read before it remain there.
int readEnginesFile(const std::string& path, EnginesFile& file) {
    file = EnginesFile();
    std::FILE* in = std::fopen(path.c_str(), "re");
    if (in == nullptr) return errno;
    std::string line;
    long number = 0;
    int error = 0;
    // c starts as 0 only to enter the loop. A last line without a newline is still parsed, and its
    // EOF then ends the loop.
    for (int c = 0; c != EOF && error == 0;) {
        line.clear();
        while ((c = std::fgetc(in)) != EOF && c != '\n') line += (char)c;
        if (c == EOF && line.empty()) break;
        // Counted before blank and comment lines are skipped, so badLine is the number an editor
        // shows.
        number++;
        size_t first = line.find_first_not_of(" \t\r");
        // Only a # that begins the line makes a comment; after a setting it is a word of its own
        // and fails as NotSetting.
        if (first == std::string::npos || line[first] == '#') continue;
        // Without this, the carriage return of a CRLF line would join the last value and be
        // refused as a control character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EngineDefinition definition;
        file.status = parseDefinition(line, definition, file.word);
        if (file.status != DefinitionStatus::Ok) {
            file.badLine = number;
            error = EINVAL;
        } else {
            file.definitions.push_back(definition);
        }
    }
    // fgetc gives EOF for a read error too, so only ferror tells a broken read from the real end.
    if (error == 0 && std::ferror(in)) error = EIO;
    std::fclose(in);
    return error;
}

// The first match wins, since nothing here refuses two definitions of one name. The pointer is
// into the caller's vector and lasts only until that vector reallocates or is destroyed.
const EngineDefinition* findDefinition(const std::vector<EngineDefinition>& definitions,
                                       const std::string& name) {
    for (const EngineDefinition& d : definitions)
        if (equalsIgnoreCase(d.name.c_str(), name.c_str())) return &d;
    return nullptr;
}

}  // namespace tarn
