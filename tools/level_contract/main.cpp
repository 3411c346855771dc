// zidi-level-check: prints every name the level reader and the level objects
// need that a level scene lacks, one line each, and exits with 1 when any
// scene lacks one (or cannot be read).
//
//   zidi-level-check content/Assets/GameMain/Scenes/Level/*.scene

#include "LevelContract.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int Run(int argc, char** argv) {
    std::vector<std::string> scenes;
    bool quiet = false;
    CLI::App cli{"Checks level scenes against the names the game needs.", "zidi-level-check"};
    cli.add_option("scenes", scenes, "Level scene files")->required();
    cli.add_flag("--quiet", quiet, "Print nothing for scenes that pass");
    CLI11_PARSE(cli, argc, argv);

    int failed = 0;
    for (const std::string& path : scenes) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cout << path << ": cannot be read\n";
            ++failed;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const std::vector<std::string> problems = LevelContract::FindMissingNames(text.str());
        for (const std::string& problem : problems)
            std::cout << path << ": " << problem << "\n";
        if (!problems.empty())
            ++failed;
        else if (!quiet)
            std::cout << path << ": ok\n";
    }
    if (failed > 0)
        std::cout << failed << " of " << scenes.size() << " scenes break the level contract\n";
    return failed > 0 ? 1 : 0;
}

}  // namespace

// What the libraries throw (a file system error, memory running out) ends
// the tool with a message and a failure, not an abort.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "zidi-level-check: " << e.what() << "\n";
        return 1;
    }
}
