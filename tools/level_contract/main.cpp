// zidi-level-check: prints every name the level reader and the level objects
// need that a level scene lacks, and every object that hides the player from
// the bank opening's camera, one line each, and exits with 1 when any scene
// breaks the contract (or cannot be read).
//
//   zidi-level-check content/Assets/GameMain/Scenes/Level/*.scene
//
// The camera views come from the content root the scenes lie in, or from the
// one --content names.

#include "LevelContract.h"
#include "OpeningSightline.h"
#include "ToolCommon.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// The folder above "Assets" in the scene's path; none when there is none.
std::optional<fs::path> ContentRootOf(const fs::path& scene) {
    const fs::path absolute = fs::absolute(scene);
    for (fs::path folder = absolute.parent_path(); folder.has_relative_path();
         folder = folder.parent_path()) {
        if (folder.filename() == "Assets")
            return folder.parent_path();
    }
    return std::nullopt;
}

std::vector<std::string> ProblemsOf(const std::string& sceneText,
                                    const LevelContract::OpeningViews& views) {
    std::vector<std::string> problems = LevelContract::FindMissingNames(sceneText);
    for (std::string& line : LevelContract::FindHiddenOpening(sceneText, views))
        problems.push_back(std::move(line));
    return problems;
}

int Run(int argc, char** argv) {
    std::vector<std::string> scenes;
    std::string content;
    bool quiet = false;
    CLI::App cli{"Checks level scenes against what the game needs of them.", "zidi-level-check"};
    cli.add_option("scenes", scenes, "Level scene files")->required();
    cli.add_option("--content", content,
                   "Content root holding Assets/GameMain (default: the one above the scenes)")
        ->check(CLI::ExistingDirectory);
    cli.add_flag("--quiet", quiet, "Print nothing for scenes that pass");
    CLI11_PARSE(cli, argc, argv);

    const std::optional<fs::path> root =
        content.empty() ? ContentRootOf(scenes.front()) : std::optional<fs::path>(content);
    if (!root) {
        std::cout << "cannot tell the content root of " << scenes.front()
                  << ": give it with --content\n";
        return 1;
    }
    std::string error;
    const std::optional<LevelContract::OpeningViews> views =
        LevelContract::LoadOpeningViews(*root, error);
    if (!views) {
        std::cout << "cannot read the camera views: " << error << "\n";
        return 1;
    }

    int failed = 0;
    for (const std::string& path : scenes) {
        const std::optional<std::string> text = Engine::ReadFileBytes(path);
        if (!text) {
            std::cout << path << ": cannot be read\n";
            ++failed;
            continue;
        }
        const std::vector<std::string> problems = ProblemsOf(*text, *views);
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
