// zidi-level: expands short level descriptions into the level scenes the game
// loads. Each description gives the scene of skin A ("Level3") and of skin B
// ("Level1003"); the same description always gives the same bytes.
//
//   zidi-level content/levels/*.json --out-dir content/Assets/GameMain/Scenes/Level

#include "LevelDescription.h"
#include "SceneBuilder.h"
#include "ToolCommon.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

std::vector<Level::Skin> SkinsOf(const std::string& choice) {
    if (choice == "A")
        return {Level::Skin::A};
    if (choice == "B")
        return {Level::Skin::B};
    return {Level::Skin::A, Level::Skin::B};
}

bool BuildOne(const fs::path& descriptionPath, const fs::path& outDir,
              const std::vector<Level::Skin>& skins) {
    const std::optional<std::string> text = Tools::ReadFile(descriptionPath);
    if (!text) {
        std::cerr << "zidi-level: cannot read " << descriptionPath << "\n";
        return false;
    }
    std::vector<std::string> errors;
    const auto description = Level::ParseLevelDescription(*text, errors);
    if (!description) {
        for (const std::string& error : errors)
            std::cerr << "zidi-level: " << descriptionPath.string() << ": " << error << "\n";
        return false;
    }
    for (const Level::Skin skin : skins) {
        const fs::path target = outDir / (Level::SceneNameFor(*description, skin) + ".scene");
        if (!Tools::WriteFileReplacing(target, Level::BuildLevelScene(*description, skin))) {
            std::cerr << "zidi-level: cannot write " << target << "\n";
            return false;
        }
        std::cout << "wrote " << target.string() << "\n";
    }
    return true;
}

int Run(int argc, char** argv) {
    std::vector<std::string> descriptions;
    std::string outDir;
    std::string skin = "both";
    CLI::App cli{"Builds level scenes from level descriptions.", "zidi-level"};
    cli.add_option("descriptions", descriptions, "Level description files (JSON)")
        ->required()
        ->check(CLI::ExistingFile);
    cli.add_option("--out-dir", outDir, "Folder the scenes are written to")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--skin", skin, "Skin type to build: A, B or both")
        ->check(CLI::IsMember({"A", "B", "both"}));
    CLI11_PARSE(cli, argc, argv);

    const std::vector<Level::Skin> skins = SkinsOf(skin);
    bool ok = true;
    for (const std::string& description : descriptions)
        ok = BuildOne(description, outDir, skins) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return Tools::RunGuarded("zidi-level", Run, argc, argv);
}
