// varonel-sim: runs Varonel on the simulated desktop from a scenario file.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include "Platform/Sim/TemporaryFolder.h"
#include "ReportText.h"
#include "Reporter.h"
#include "ScenarioParser.h"
#include "ScenarioPlayer.h"

namespace {

// Printed whenever the arguments cannot be parsed, and the program then exits with status 2.
constexpr const char* usage =
    "usage: varonel-sim FILE [--db PATH] [--svg DIR] [--quiet]\n"
    "\n"
    "Runs Varonel on a simulated desktop as the scenario FILE says, on virtual time.\n"
    "\n"
    "  --db PATH   the database file to use and keep. Varonel keeps its database as\n"
    "              \"Varonel/app.db\" in its Application Support folder, so PATH must end in\n"
    "              Varonel/app.db; the folder above \"Varonel\" serves as that Application\n"
    "              Support folder. Reusing PATH runs a scenario against what an earlier one\n"
    "              stored, as a restart would. Without --db, a fresh temporary folder is used\n"
    "              and removed at exit.\n"
    "  --svg DIR   writes DIR/001.svg, DIR/002.svg, ... at every `show` and `show menu`\n"
    "              and for every dialog as it comes up.\n"
    "  --quiet     leaves out debug log lines and the echo of the scenario's commands.\n"
    "\n"
    "Exit status: 0 when every expectation held, 1 when one failed (or Varonel ended with a\n"
    "status other than 0 that no `expect exit` expected, the scenario ran past 24 virtual\n"
    "hours, a dialog had no answer or an answer no dialog), 2 when FILE cannot be read or\n"
    "parsed.\n";

struct Arguments {
    std::string file;
    std::optional<std::filesystem::path> database;
    std::optional<std::filesystem::path> svg;
    bool quiet = false;
};

// Returns nothing on an unknown flag, a second file name, a flag whose value is missing, or no
// file at all; for example, `a.txt b.txt` fails at `b.txt` because the file is already set.
std::optional<Arguments> parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A trailing `--db` with no value fails this test and, since it starts with '-', falls
        // through to the final branch and rejects the command line.
        if ((argument == "--db" || argument == "--svg") && i + 1 < argc) {
            (argument == "--db" ? arguments.database : arguments.svg) = std::filesystem::path(argv[++i]);
        } else if (argument == "--quiet") {
            arguments.quiet = true;
        } else if (!argument.empty() && argument[0] != '-' && arguments.file.empty()) {
            arguments.file = argument;
        } else {
            return std::nullopt;
        }
    }
    if (arguments.file.empty()) {
        return std::nullopt;
    }
    return arguments;
}

int run(const Arguments& arguments) {
    std::ifstream stream(arguments.file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    // Only a file that failed to open leaves the stream failed; copying its buffer does not change
    // the stream's state, so an empty but readable file still goes to the parser.
    if (!stream) {
        std::cerr << arguments.file << ": cannot be read\n";
        return 2;
    }
    // The result holds either a Scenario or a ParseError; every error returns here, so the
    // std::get below always finds a Scenario.
    auto parsed = varonel::scenario::ScenarioParser::parse(text.str());
    if (const auto* error = std::get_if<varonel::scenario::ParseError>(&parsed)) {
        // The message quotes the file's own words, which may hold anything.
        std::cerr << arguments.file << ":" << error->line << ": "
                  << varonel::scenario::ReportText::forTerminal(error->message) << "\n";
        return 2;
    }

    // Declared outside the branch so the folder lives until `run` returns, after the player has
    // finished.
    std::optional<varonel::sim::TemporaryFolder> temporary;
    std::filesystem::path support;
    if (arguments.database) {
        // Made absolute first so that a relative `Varonel/app.db` still has a grandparent, the
        // current folder; `/tmp/x/Varonel/app.db` gives `/tmp/x` as the support folder.
        const std::filesystem::path database = std::filesystem::absolute(*arguments.database);
        if (database.filename() != "app.db" || database.parent_path().filename() != "Varonel") {
            std::cerr << "--db " << arguments.database->string() << ": the path must end in Varonel/app.db\n";
            return 2;
        }
        support = database.parent_path().parent_path();
    } else {
        temporary.emplace("varonel-sim");
        support = temporary->path();
    }
    if (arguments.svg) {
        std::error_code error;
        // The error_code overload reports failure instead of throwing, and a folder that already
        // exists is not an error.
        std::filesystem::create_directories(*arguments.svg, error);
        if (error) {
            std::cerr << "--svg " << arguments.svg->string() << ": " << error.message() << "\n";
            return 2;
        }
    }

    varonel::scenario::Reporter reporter(std::cout, arguments.quiet, arguments.svg);
    varonel::scenario::ScenarioPlayer player(std::get<varonel::scenario::Scenario>(parsed), reporter, support);
    // The player's result becomes the exit status described in the usage text.
    return player.play();
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::cerr << usage;
        return 2;
    }
    // Any exception that escapes the run ends with status 1, kept apart from status 2, which is
    // reserved for unusable input.
    try {
        return run(*arguments);
    } catch (const std::exception& exception) {
        std::cerr << "varonel-sim: " << exception.what() << "\n";
        return 1;
    }
}
