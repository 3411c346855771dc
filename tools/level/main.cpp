// zidi-level: expands short level descriptions into the level scenes the game
// loads. Each description gives the scene of skin A ("Level3") and of skin B
// ("Level1003"); the same description always gives the same bytes.
//
//   zidi-level content/levels/level*.json --out-dir content/Assets/GameMain/Scenes/Level
//
// The pieces a description places by name come from --pieces, or else from
// the "pieces.json" beside the description. Two descriptions of one layout
// are refused: each level is its own.

#include "LevelDescription.h"
#include "SceneBuilder.h"
#include "ToolCommon.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <map>

namespace fs = std::filesystem;

namespace {

std::vector<Level::Skin> SkinsOf(const std::string& choice) {
    if (choice == "A")
        return {Level::Skin::A};
    if (choice == "B")
        return {Level::Skin::B};
    return {Level::Skin::A, Level::Skin::B};
}

constexpr const char* kDefaultPieces = "pieces.json";

// The piece library at `path`; an empty one when `optional` and there is no file.
std::optional<Level::PieceLibrary> LoadPieces(const fs::path& path, bool optional) {
    if (optional && !fs::exists(path))
        return Level::PieceLibrary{};
    const std::optional<std::string> text = Engine::ReadFileBytes(path);
    if (!text) {
        std::cerr << "zidi-level: cannot read the piece library " << path << "\n";
        return std::nullopt;
    }
    std::vector<std::string> errors;
    auto library = Level::ParsePieceLibrary(*text, errors);
    for (const std::string& error : errors)
        std::cerr << "zidi-level: " << path.string() << ": " << error << "\n";
    return library;
}

// The libraries read so far, by path: descriptions of one folder share theirs.
class PieceShelf {
public:
    explicit PieceShelf(std::string chosen) : chosen_(std::move(chosen)) {}

    const Level::PieceLibrary* For(const fs::path& description) {
        const bool optional = chosen_.empty();
        const fs::path path =
            optional ? description.parent_path() / kDefaultPieces : fs::path(chosen_);
        auto it = libraries_.find(path);
        if (it == libraries_.end())
            it = libraries_.emplace(path, LoadPieces(path, optional)).first;
        return it->second ? &*it->second : nullptr;
    }

private:
    std::string chosen_;
    std::map<fs::path, std::optional<Level::PieceLibrary>> libraries_;
};

// Layouts seen so far, with the description that gave each.
using Layouts = std::map<std::string, fs::path>;

bool BuildOne(const fs::path& descriptionPath, const fs::path& outDir,
              const std::vector<Level::Skin>& skins, PieceShelf& shelf, Layouts& layouts) {
    const std::optional<std::string> text = Engine::ReadFileBytes(descriptionPath);
    if (!text) {
        std::cerr << "zidi-level: cannot read " << descriptionPath << "\n";
        return false;
    }
    const Level::PieceLibrary* pieces = shelf.For(descriptionPath);
    if (!pieces)
        return false;
    std::vector<std::string> errors;
    const auto description = Level::ParseLevelDescription(*text, errors, *pieces);
    if (!description) {
        for (const std::string& error : errors)
            std::cerr << "zidi-level: " << descriptionPath.string() << ": " << error << "\n";
        return false;
    }
    const auto [seen, isNew] = layouts.emplace(Level::LayoutOf(*description), descriptionPath);
    if (!isNew) {
        std::cerr << "zidi-level: " << descriptionPath.string() << ": the same layout as "
                  << seen->second.string() << "\n";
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
    std::string pieces;
    CLI::App cli{"Builds level scenes from level descriptions.", "zidi-level"};
    cli.add_option("descriptions", descriptions, "Level description files (JSON)")
        ->required()
        ->check(CLI::ExistingFile);
    cli.add_option("--out-dir", outDir, "Folder the scenes are written to")
        ->required()
        ->check(CLI::ExistingDirectory);
    cli.add_option("--skin", skin, "Skin type to build: A, B or both")
        ->check(CLI::IsMember({"A", "B", "both"}));
    cli.add_option("--pieces", pieces,
                   "Piece library (default: pieces.json beside each description)")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(cli, argc, argv);

    const std::vector<Level::Skin> skins = SkinsOf(skin);
    PieceShelf shelf(pieces);
    Layouts layouts;
    bool ok = true;
    for (const std::string& description : descriptions)
        ok = BuildOne(description, outDir, skins, shelf, layouts) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return Tools::RunGuarded("zidi-level", Run, argc, argv);
}
