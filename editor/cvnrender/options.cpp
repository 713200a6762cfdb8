// cvnrender's command line: what it asks for, and the usage text.
#include "options.h"

#include "instrument_export.h"

namespace corvane::render {

std::string UsageText() {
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
           "           refuse (the reasons are given)\n"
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

std::optional<int> ParseKey(const std::string& text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int key = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        key = key * 10 + (c - '0');
    }
    if (key > 127) return std::nullopt;
    return key;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& o = parsed.Values;
    bool printDescription = false, validate = false, help = false, version = false;
    bool optionsEnded = false;
    std::vector<std::string> projects;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        const std::string& arg = arguments[n];
        auto value = [&](std::optional<std::string>& into) {
            if (n + 1 >= arguments.size()) {
                parsed.Error = arg + " needs a value";
                return false;
            }
            into = arguments[++n];
            return true;
        };
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            projects.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--length") {
            if (!value(o.Length)) return parsed;
        } else if (arg == "--unit") {
            std::optional<std::string> unit;
            if (!value(unit)) return parsed;
            if (*unit == "seconds") {
                o.Unit = LengthUnit::Seconds;
            } else if (*unit == "samples") {
                o.Unit = LengthUnit::Samples;
            } else {
                parsed.Error = "--unit must be seconds or samples, not \"" + *unit + "\"";
                return parsed;
            }
        } else if (arg == "--output-dir") {
            if (!value(o.OutputDirectory)) return parsed;
        } else if (arg == "--engine") {
            if (!value(o.Engine)) return parsed;
        } else if (arg == "--key") {
            std::optional<std::string> key;
            if (!value(key)) return parsed;
            o.Key = ParseKey(*key);
            if (!o.Key) {
                parsed.Error =
                    "--key takes a key number from 0 to 127 (60 is middle C), not \"" + *key + "\"";
                return parsed;
            }
        } else if (arg == "--low-key" || arg == "--high-key") {
            std::optional<std::string> key;
            if (!value(key)) return parsed;
            std::optional<int> number = ParseKey(*key);
            if (!number) {
                parsed.Error = arg + " takes a key number from 0 to 127 (60 is middle C), not \"" +
                               *key + "\"";
                return parsed;
            }
            (arg == "--low-key" ? o.LowKey : o.HighKey) = *number;
        } else if (arg == "--keys-step") {
            std::optional<std::string> step;
            if (!value(step)) return parsed;
            o.KeyStep = KeyStepOfWord(*step);
            if (o.KeyStep == 0) {
                parsed.Error =
                    "--keys-step must be semitone, third, sixth or octave, not \"" + *step + "\"";
                return parsed;
            }
        } else if (arg == "--dump") {
            std::optional<std::string> dump;
            if (!value(dump)) return parsed;
            std::optional<int> number = ParseKey(*dump);
            if (!number || *number < 1 || *number > 10) {
                parsed.Error =
                    "--dump takes a File dump's number from 1 to 10, not \"" + *dump + "\"";
                return parsed;
            }
            o.Dump = number;
        } else if (arg == "--instrument") {
            if (!value(o.Instrument)) return parsed;
        } else if (arg == "--force") {
            o.Force = true;
        } else if (arg == "--print-description") {
            printDescription = true;
        } else if (arg == "--tunes") {
            o.Tunes = true;
        } else if (arg == "--validate") {
            validate = true;
        } else if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else {
            parsed.Error = "unknown option " + arg;
            return parsed;
        }
    }
    if (help) {
        o.RunMode = Mode::Help;
        return parsed;
    }
    if (version) {
        o.RunMode = Mode::Version;
        return parsed;
    }
    if (printDescription && validate) {
        parsed.Error = "--print-description and --validate cannot be used together";
        return parsed;
    }
    if (o.Instrument && (printDescription || validate || o.Key || o.OutputDirectory)) {
        parsed.Error = std::string("--instrument cannot be used with ") +
                       (printDescription ? "--print-description"
                        : validate       ? "--validate"
                        : o.Key          ? "--key"
                                         : "--output-dir");
        return parsed;
    }
    if (o.LowKey > o.HighKey) {
        parsed.Error = "--low-key must not be above --high-key";
        return parsed;
    }
    if (projects.size() != 1) {
        parsed.Error =
            projects.empty() ? "no project file given" : "more than one project file given";
        return parsed;
    }
    o.Project = projects[0];
    o.RunMode = printDescription ? Mode::PrintDescription
                : validate       ? Mode::Validate
                : o.Instrument   ? Mode::Instrument
                                 : Mode::Render;
    return parsed;
}

}  // namespace corvane::render
