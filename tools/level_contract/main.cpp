// zidi-level-check: prints every name the level reader and the level objects
// need that a level scene lacks, one line each, and exits with 1 when any
// scene lacks one (or cannot be read).
//
//   zidi-level-check content/Assets/GameMain/Scenes/Level/*.scene

#include "LevelContract.h"
#include "ToolCommon.h"

#include <CLI/CLI.hpp>

#include <iostream>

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
        const std::optional<std::string> text = Tools::ReadFile(path);
        if (!text) {
            std::cout << path << ": cannot be read\n";
            ++failed;
            continue;
        }
        const std::vector<std::string> problems = LevelContract::FindMissingNames(*text);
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

int main(int argc, char** argv) {
    return Tools::RunGuarded("zidi-level-check", Run, argc, argv);
}
