// cvnrender's command line: what it asks for, and the usage text.
#include "editor/cvnrender/options.h"

#include <algorithm>
#include <iterator>

#include "editor/instrument/instrument_export.h"

namespace corvane::render {

// Turns the argument list into one ParsedOptions, and supplies the usage text. ParseOptions walks
// the list once: project names and mode flags are gathered in a Named, while ReadOption and
// TakeValue put option values straight into Options. Only after the last argument does DecideMode
// look at the combination, so the order in which options are typed does not affect which ones may
// go together. Failures are reported through one error string and the first ends the work, so
// Options may be half filled when Error is not empty.
std::string UsageText() {
    // The defaults quoted here are plain text, not read from Options: third, 24 and 96 repeat the
    // initial values of KeyStep (4 semitones), LowKey and HighKey. A change there has to be made
    // here too.
    return "Usage: cvnrender [options] PROJECT.CVN\n"
           "Renders a Corvane project with the engine, into the sample files of its File dumps.\n"
           "\n"
           "  --length VALUE          the length to render (default: the longest envelope's\n"
           "                          total step time, in seconds)\n"
           "  --unit seconds|samples  the unit of --length (default: seconds)\n"
           "  --output-dir DIR        the directory the File dumps write into (default: the\n"
           "                          SampleFileDirectory setting); a relative DIR is taken\n"
           "                          from the current directory\n"
           "  --print-description     write the engine's description to standard output and\n"
           "                          render nothing\n"
           "  --validate              print the validation report and render nothing; exit\n"
           "                          status 0 when it finds no problems, 1 otherwise\n"
           "  --engine PATH           the engine to run (default: cvnvse beside cvnrender);\n"
           "                          a relative PATH is taken from the current directory\n"
           "  --key K                 render the patch transposed to key K (0 ... 127, 60 is\n"
           "                          middle C): the oscillators that follow the key move by\n"
           "                          K minus the patch's reference key, in semitones\n"
           "  --notes FILE.mid        render the notes of a standard MIDI file as played\n"
           "                          live: each note the patch at its key from its first\n"
           "                          sample, mixed at the note's exact sample, into each\n"
           "                          File dump's sample file (cvnvse is not run)\n"
           "  --instrument DIR        export the patch as a sampler instrument into folder\n"
           "                          DIR: a WAV file a note, an SFZ file and a SoundFont 2\n"
           "                          file, with loops where the sound repeats exactly;\n"
           "                          --length is the length of each note\n"
           "  --keys-step STEP        the instrument's notes every semitone, third, sixth or\n"
           "                          octave (default: third)\n"
           "  --low-key K             the instrument's lowest note (default: 24, C1)\n"
           "  --high-key K            the instrument's highest note (default: 96, C7)\n"
           "  --dump N                the File dump the instrument records, counted from 1\n"
           "                          in the engine's order (default: 1)\n"
           "  --force                 replace an instrument folder DIR that exists\n"
           "  --tunes                 let the engine play its closing tune (finished or\n"
           "                          failed) on the speaker (default: silent)\n"
           "  --help                  show this text\n"
           "  --version               show the version\n"
           "\n"
           "Exit status:\n"
           "  0        rendered; with --validate, no problems found\n"
           "  1        --validate found problems\n"
           "  2        the engine could not open a sample file\n"
           "  3        the engine found the description invalid\n"
           "  4        the engine could not write a sample file\n"
           "  64       a usage error: bad arguments, a bad length, an --output-dir that\n"
           "           cannot be used, or a --key that would take a pitch out of its range\n"
           "           (with --instrument: a DIR that exists without --force)\n"
           "  65       the project cannot be read, or holds what the engine would\n"
           "           refuse (the reasons are given), or the --notes file cannot be\n"
           "           read or played (what and where is given)\n"
           "  69       the engine cannot be started\n"
           "  70       the render cannot be set up: the current directory that a relative\n"
           "           directory needs is gone, or the temporary folder cannot be made or\n"
           "           written\n"
           "  74       cvnrender's own output cannot be written\n"
           "  78       the SampleFileDirectory setting, or the default that stands in for\n"
           "           it, cannot be used\n"
           "  128+N    stopped by signal N (129 SIGHUP, 130 SIGINT, 143 SIGTERM); each\n"
           "           is passed on to the engine, which is waited for\n"
           "Any other status is the engine's own.\n";
}

namespace {

// Accepts plain decimal digits only: a sign, a space or an empty text gives nullopt. Besides the
// key options, --dump uses it and then narrows the range itself.
std::optional<int> ParseKey(const std::string& text) {
    // At most three digits keep key at 999 or less, so the sum below cannot overflow. "0060" is
    // refused for its length although its value would fit.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int key = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "127" key goes 1, 12, 127; for "128" it ends at 128 and the check after the loop
        // refuses it. Leading zeros add nothing, so "007" is 7.
        key = key * 10 + (c - '0');
    }
    if (key > 127) return std::nullopt;
    return key;
}

// The flags and projects the arguments name, before the mode is decided.
struct Named {
    // Kept out of Options because several of these can be typed together; DecideMode turns them
    // into the single RunMode.
    bool PrintDescription = false, Validate = false, Help = false, Version = false;
    // Every project is kept, not just the last, so that DecideMode can tell none from too many.
    std::vector<std::string> Projects;
};

// An option's value into o; false, with error set, for a value the option does not take.
bool TakeValue(const std::string& option, const std::string& value, Options& o,
               std::string& error) {
    // Each branch overwrites what an earlier use of the same option stored, so the last of several
    // wins.
    if (option == "--length") {
        o.Length = value;
    } else if (option == "--output-dir") {
        o.OutputDirectory = value;
    } else if (option == "--engine") {
        o.Engine = value;
    } else if (option == "--unit") {
        if (value == "seconds") {
            o.Unit = LengthUnit::Seconds;
        } else if (value == "samples") {
            o.Unit = LengthUnit::Samples;
        } else {
            error = "--unit must be seconds or samples, not \"" + value + "\"";
            return false;
        }
    } else if (option == "--instrument") {
        o.Instrument = value;
    } else if (option == "--notes") {
        o.Notes = value;
    } else if (option == "--key") {
        // ParseKey's nullopt is stored as it is, so an empty Key here can only mean a bad value.
        o.Key = ParseKey(value);
        if (!o.Key) {
            error =
                "--key takes a key number from 0 to 127 (60 is middle C), not \"" + value + "\"";
            return false;
        }
    } else if (option == "--low-key" || option == "--high-key") {
        // Each end is checked on its own; whether they are in order can be judged only once all
        // arguments are read, so DecideMode compares them.
        const std::optional<int> number = ParseKey(value);
        if (!number) {
            error = option + " takes a key number from 0 to 127 (60 is middle C), not \"" + value +
                    "\"";
            return false;
        }
        (option == "--low-key" ? o.LowKey : o.HighKey) = *number;
    } else if (option == "--keys-step") {
        // A step of 0 stands for a word that was not recognised. It has then already replaced the
        // default of 4, so KeyStep is meaningful only when no error is set.
        o.KeyStep = KeyStepOfWord(value);
        if (o.KeyStep == 0) {
            error = "--keys-step must be semitone, third, sixth or octave, not \"" + value + "\"";
            return false;
        }
    } else {  // --dump
        // This branch takes whatever no branch above names, so an option added to ReadOption's
        // list without a branch of its own would be read as --dump.
        const std::optional<int> number = ParseKey(value);
        // ParseKey lets 0 and 11 to 127 through, so the narrower range is tested here, after
        // making sure that there is a number to test.
        if (!number || *number < 1 || *number > 10) {
            error = "--dump takes a File dump's number from 1 to 10, not \"" + value + "\"";
            return false;
        }
        o.Dump = number;
    }
    return true;
}

// The option at arguments[n], a flag or one that takes the next argument as its value (n then
// moves past it); false, with error set, for an unknown option or a missing or bad value.
bool ReadOption(const std::vector<std::string>& arguments, std::size_t& n, Options& o, Named& named,
                std::string& error) {
    const std::string& option = arguments[n];
    // Points at the switch the option turns on, or at nothing when it is no flag. --tunes and
    // --force go straight into Options because they take no part in choosing the mode.
    bool* flag = option == "--print-description" ? &named.PrintDescription
                 : option == "--validate"        ? &named.Validate
                 : option == "--help"            ? &named.Help
                 : option == "--version"         ? &named.Version
                 : option == "--tunes"           ? &o.Tunes
                 : option == "--force"           ? &o.Force
                                                 : nullptr;
    if (flag) {
        *flag = true;
        // n still stands on the flag itself; the loop in ParseOptions steps past it.
        return true;
    }
    static const char* const kTakingValues[] = {
        "--length",   "--unit",      "--output-dir", "--engine",     "--key",  "--low-key",
        "--high-key", "--keys-step", "--dump",       "--instrument", "--notes"};
    // The name is checked before a value is looked for, so an unknown option at the end of the
    // line is reported as unknown and not as lacking a value.
    if (std::find(std::begin(kTakingValues), std::end(kTakingValues), option) ==
        std::end(kTakingValues)) {
        error = "unknown option " + option;
        return false;
    }
    if (n + 1 >= arguments.size()) {
        error = option + " needs a value";
        return false;
    }
    // Moving n here keeps the loop from seeing the value as an argument: for --length -3 a.cvn, n
    // goes from 0 to 1, -3 becomes the length, and the loop goes on at 2 with a.cvn.
    return TakeValue(option, arguments[++n], o, error);
}

// What to do, from the flags, and the one project; false, with error set, when they do not
// agree. --help and --version win over everything else.
bool DecideMode(const Named& named, Options& o, std::string& error) {
    // Leaving before the checks below lets --help or --version stand without a project; Project
    // then stays empty. With both flags given, --help is taken.
    if (named.Help || named.Version) {
        o.RunMode = named.Help ? Mode::Help : Mode::Version;
        return true;
    }
    if (named.PrintDescription && named.Validate) {
        error = "--print-description and --validate cannot be used together";
        return false;
    }
    if (o.Notes &&
        (named.PrintDescription || named.Validate || o.Key || o.Length || o.Instrument)) {
        // These tests must cover the same cases as the condition above, since the last label
        // stands for whatever remains. Only the first conflict is named: with --key and --length
        // both given, the message speaks of --key.
        error = std::string("--notes cannot be used with ") +
                (named.PrintDescription ? "--print-description"
                 : named.Validate       ? "--validate"
                 : o.Key                ? "--key: the notes give the keys"
                 : o.Length             ? "--length: the notes give the length"
                                        : "--instrument");
        return false;
    }
    // --notes with --instrument was refused above, so it is not tested again. --length is allowed,
    // since here it sets the length of each note.
    if (o.Instrument && (named.PrintDescription || named.Validate || o.Key || o.OutputDirectory)) {
        error = std::string("--instrument cannot be used with ") + (named.PrintDescription
                                                                        ? "--print-description"
                                                                    : named.Validate ? "--validate"
                                                                    : o.Key          ? "--key"
                                                                            : "--output-dir");
        return false;
    }
    // The defaults take part too: --low-key 100 alone is refused, because HighKey is still 96.
    // Equal keys pass and leave a range of one key.
    if (o.LowKey > o.HighKey) {
        error = "--low-key must not be above --high-key";
        return false;
    }
    if (named.Projects.size() != 1) {
        error =
            named.Projects.empty() ? "no project file given" : "more than one project file given";
        return false;
    }
    o.Project = named.Projects[0];
    // The checks above let at most one of these three through, so the order of the tests does not
    // matter. --notes has no mode of its own: it runs as Render, with Notes set.
    o.RunMode = named.PrintDescription ? Mode::PrintDescription
                : named.Validate       ? Mode::Validate
                : o.Instrument         ? Mode::Instrument
                                       : Mode::Render;
    return true;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Named named;
    bool optionsEnded = false;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        const std::string& arg = arguments[n];
        // The empty test comes before arg[0] is looked at. An empty argument and a lone "-" count
        // as projects, as does anything after "--", even a second "--".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            named.Projects.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (!ReadOption(arguments, n, parsed.Values, named, parsed.Error)) {
            // Later arguments are not read and DecideMode is not reached, so RunMode still has its
            // initial value.
            return parsed;
        }
    }
    // The returned bool can be dropped because a refusal also fills Error, which is what the
    // caller goes by.
    DecideMode(named, parsed.Values, parsed.Error);
    return parsed;
}

}  // namespace corvane::render
